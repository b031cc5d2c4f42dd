#!/usr/bin/env bash
# How fast VODIV converts, against the floor and against a script.
#
#   bench/run.sh            (from any directory of a clone)
#
# It builds the bench preset (build-bench/, Release), generates MML sources
# with bench/generate_song, and prints:
#   1. the whole process on two 64 MiB sources, the plain song of 40-byte
#      lines (about one brace construct in 40 bytes) and the dense song of
#      75-byte lines (about one in 15 bytes): `vodiv -S`, `cat` of the source
#      to a file (read plus write), `sed 's/$/\r/'` of it to a file (the
#      cheapest rewrite of every line) and bench/io_floor (vodiv's own
#      reading and writing, the same mapping, chunks, threads and writes at
#      places, with an output of the same size, converting nothing), each as
#      a ratio to cat, and vodiv as a ratio to the floor; the median of RUNS
#      runs, all eight commands taken in turns in one run;
#   1b. one thread: the same on 7.8 MB sources (below the size that takes
#      threads), vodiv against sed, and against the binary of fb7cb91 (the
#      conversion before the one reader), built from git into
#      build-bench/fb7cb91 (SKIP_BEFORE=1 leaves it out);
#   2. the start-up: `vodiv -S` on a 4 KiB song against `cat` of it to a
#      file, both started directly by bench/startup_timer (no shell in
#      between), the median of STARTUP_RUNS runs, under LC_ALL=C and under
#      LC_ALL=C.UTF-8;
#   3. the peak resident memory of `vodiv -S` for sources of 1, 16 and
#      64 MiB of 40-byte lines, of 64 MiB in 1 MiB lines and of the dense
#      64 MiB song;
#   4. the write calls to standard error for 20,000 warnings (needs strace);
#   5. the scaling of both 64 MiB songs by the processors allowed (1, 2,
#      4, 8 and all, by taskset): the median wall time of `vodiv -S` as a
#      ratio to cat and to io_floor under the same processors, its CPU
#      time and context switches, and from bench/parallel_counts the chunks,
#      the chunks converted again, the most chunks held and the most
#      converted at once, so that a run shows when the path stops being
#      parallel;
#   6. the goals of the open performance issues, met or missed;
#   7. the in-process Google Benchmark (bytes per second);
#   8. the companions' memory: bench/check_memory.sh and bench/lsp_memory.sh;
#      and vodiv-lsp under fast typing, the wait for a 1 MiB song's
#      diagnostics after a burst of changes: bench/lsp_typing.sh.
#
# Needs cmake, g++ and Google Benchmark (Debian: libbenchmark-dev). Peak
# memory comes from /usr/bin/time (Debian: time) when it is there, else from
# the bench's own peak_rss helper (getrusage).
#
# Settings, from the environment:
#   RUNS=5            runs of each timed command in part 1; the median counts
#   STARTUP_RUNS=101  runs of each command in part 2 (at least 40)
#   JOBS=6            parallel jobs for the build
#   WORK=dir          where the sources and outputs go (default build-bench/run)
#   BENCH_ARGS=...    arguments for conversion_benchmark, for example
#                     --benchmark_filter=Convert --benchmark_repetitions=5
#   SKIP_GBENCH=1     leave out part 7
#   SKIP_BEFORE=1     leave out the binary of fb7cb91 in part 1b
#   SKIP_COMPANIONS=1 leave out part 8
#   BASELINE=vodiv    another vodiv binary (say, one built from main) to
#                     take turns with in part 1, on all processors and on
#                     one (taskset -c 0: the one-thread conversion); the
#                     ratios of this build's medians to its are printed
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${RUNS:-5}
startup_runs=${STARTUP_RUNS:-101}
work=${WORK:-$root/build-bench/run}
baseline=${BASELINE:+$(realpath "$BASELINE")}
if ((startup_runs < 40)); then
  echo "STARTUP_RUNS must be at least 40" >&2
  exit 2
fi

cd "$root"
cmake --preset bench >/dev/null
cmake --build --preset bench -j "${JOBS:-6}" >/dev/null

build=$root/build-bench
vodiv=$build/vodiv
generate=$build/bench/generate_song
mkdir -p "$work"
cd "$work"

mib=$((1024 * 1024))
make_source() { # name size line_bytes [generate_song options...]
  local name=$1 size=$2 line=$3
  shift 3
  if [[ ! -f $name || $(stat -c %s "$name") -ne $size ]]; then
    "$generate" "$@" "$size" "$line" >"$name"
  fi
}

# Microseconds, without starting a process.
now_us() { echo "${EPOCHREALTIME/./}"; }

# Converts $2 (a .upi source) with the binary $1, on the processors $3
# when given, and checks the result: exit code 0 and nothing on standard
# error.
convert_by() {
  local status=0
  if [[ -n ${3:-} ]]; then
    taskset -c "$3" "$1" -S "$2" >/dev/null 2>vodiv.err || status=$?
  else
    "$1" -S "$2" >/dev/null 2>vodiv.err || status=$?
  fi
  if [[ $status -ne 0 || -s vodiv.err ]]; then
    echo "$1 -S $2 failed with exit code $status:" >&2
    head -c 2000 vodiv.err >&2
    exit 1
  fi
}
convert() { convert_by "$vodiv" "$1"; }

check_output() { # source intermediate
  local in out
  in=$(wc -l <"$1")
  out=$(wc -l <"$2")
  if [[ $in -ne $out ]]; then
    echo "$2 has $out lines, $1 has $in" >&2
    exit 1
  fi
}

median() { # numbers...
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 }
    END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

echo "== Machine =="
echo "  cores (nproc): $(nproc)"
model=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
if [[ -n $model ]]; then
  echo "  processor:     $model"
fi

make_source song64.upi $((64 * mib)) 40
make_source dense64.upi $((64 * mib)) 75 --dense

declare -A times
timed() { # label command...
  local start end
  start=$(now_us)
  "${@:2}"
  end=$(now_us)
  times[$1]="${times[$1]:-} $((end - start))"
}
run_cat() { cat "$1" >cat.out; }
run_sed() { sed 's/$/\r/' "$1" >sed.out; }
floor=$build/bench/io_floor
declare -A out_bytes
# The floor writes what vodiv would, as long as vodiv's output: its file.
run_floor() { "$floor" "$1" "${out_bytes[$1]}"; }
intermediate_of() { local name=${1%.upi}; echo "${name^^}.MPI"; }

before=  # the binary of fb7cb91, once built (part 1b)
# One untimed round warms the page cache, checks the conversion and learns
# the size of its output for the floor.
warm_up() { # song
  run_cat "$1.upi"
  run_sed "$1.upi"
  convert "$1.upi"
  check_output "$1.upi" "$(intermediate_of "$1.upi")"
  out_bytes[$1.upi]=$(stat -c %s "$(intermediate_of "$1.upi")")
  run_floor "$1.upi"
  if [[ -n $before ]]; then
    convert_by "$before" "$1.upi"
  fi
}
# RUNS rounds of every command in turns on the songs, then their medians.
time_in_turns() { # songs...
  local i song key
  for ((i = 0; i < runs; i++)); do
    for song in "$@"; do
      timed "$song cat" run_cat "$song.upi"
      timed "$song sed" run_sed "$song.upi"
      timed "$song floor" run_floor "$song.upi"
      timed "$song vodiv" convert "$song.upi"
      if [[ -n $before ]]; then
        timed "$song before" convert_by "$before" "$song.upi"
      fi
      if [[ -n $baseline ]]; then
        timed "$song baseline" convert_by "$baseline" "$song.upi"
        timed "$song vodiv one" convert_by "$vodiv" "$song.upi" 0
        timed "$song baseline one" convert_by "$baseline" "$song.upi" 0
      fi
    done
  done
  for key in "${!times[@]}"; do
    # shellcheck disable=SC2086
    med[$key]=$(median ${times[$key]})
  done
}
declare -A med
for song in song64 dense64; do
  warm_up $song
done
time_in_turns song64 dense64

whole_process() { # song title
  echo
  echo "== Whole process: $2, median of $runs =="
  awk -v c="${med[$1 cat]}" -v s="${med[$1 sed]}" -v v="${med[$1 vodiv]}" \
    -v f="${med[$1 floor]}" 'BEGIN {
    printf "  %-30s %9s %13s %15s\n", "command", "seconds", "ratio to cat", "ratio to floor"
    printf "  %-30s %9.3f %13.2f\n", "cat", c / 1e6, 1
    printf "  %-30s %9.3f %13.2f\n", "sed '\''s/$/\\r/'\''", s / 1e6, s / c
    printf "  %-30s %9.3f %13.2f %15.2f\n", "io_floor (converts nothing)", f / 1e6, f / c, 1
    printf "  %-30s %9.3f %13.2f %15.2f\n", "vodiv -S", v / 1e6, v / c, v / f
  }'
}
whole_process song64 "64 MiB source, 40-byte lines"
whole_process dense64 "64 MiB dense source, 75-byte lines"

if [[ -n $baseline ]]; then
  echo
  echo "== Against the baseline $baseline, median of $runs, taken in turns =="
  printf "  %-22s %-12s %9s %9s %13s\n" "source" "processors" "seconds" "baseline" "ratio"
  for song in song64 dense64; do
    for way in "all:" "one: one"; do
      suffix=${way#*:}
      awk -v s="$song" -v w="${way%%:*}" -v n="${med[$song vodiv$suffix]}" \
        -v b="${med[$song baseline$suffix]}" \
        'BEGIN { printf "  %-22s %-12s %9.3f %9.3f %13.3f\n", s ".upi", w, n / 1e6, b / 1e6, n / b }'
    done
  done
fi

echo
echo "== One thread: 7.8 MB sources, median of $runs =="
if [[ -z ${SKIP_BEFORE:-} ]] && git -C "$root" cat-file -e "fb7cb91^{commit}" 2>/dev/null; then
  before_dir=$build/fb7cb91
  if [[ ! -x $before_dir/build/vodiv ]]; then
    rm -rf "$before_dir"
    mkdir -p "$before_dir"
    git -C "$root" archive fb7cb91 | tar -x -C "$before_dir"
    cmake -S "$before_dir" -B "$before_dir/build" -DCMAKE_BUILD_TYPE=Release \
      -DVODIV_BUILD_TESTS=OFF >/dev/null
    cmake --build "$before_dir/build" --target vodiv -j "${JOBS:-6}" >/dev/null
  fi
  before=$before_dir/build/vodiv
fi
make_source song8.upi 7800000 40
make_source dense8.upi 7800000 75 --dense
for song in song8 dense8; do
  warm_up $song
done
time_in_turns song8 dense8
printf "  %-22s %9s %9s %9s %9s %9s %9s %10s\n" "source" "cat s" "sed s" "floor s" "vodiv s" \
  "x cat" "x sed" "x fb7cb91"
for song in song8 dense8; do
  awk -v n="$song" -v c="${med[$song cat]}" -v s="${med[$song sed]}" -v f="${med[$song floor]}" \
    -v v="${med[$song vodiv]}" -v b="${med[$song before]:-0}" 'BEGIN {
    name = n == "song8" ? "7.8 MB 40-byte lines" : "7.8 MB dense"
    against = b > 0 ? sprintf("%.2f", v / b) : "-"
    printf "  %-22s %9.4f %9.4f %9.4f %9.4f %9.2f %9.2f %10s\n", name, c / 1e6, s / 1e6, f / 1e6, \
      v / 1e6, v / c, v / s, against
  }'
done
if [[ -z $before ]]; then
  echo "  (fb7cb91 left out: SKIP_BEFORE set, or not in this clone)"
fi

echo
echo "== Start-up: 4 KiB source, started directly, median of $startup_runs =="
make_source song4k.upi 4096 40
declare -A startup
printf "  %-16s %12s %12s %13s\n" "locale" "cat us" "vodiv us" "ratio to cat"
for locale in C C.UTF-8; do
  if [[ $locale != C ]] && ! locale -a 2>/dev/null | grep -qix 'c.utf-\?8'; then
    printf "  %-16s %s\n" "$locale" "not installed, skipped"
    continue
  fi
  LC_ALL=$locale "$build/bench/startup_timer" "$startup_runs" -o cat4k.out cat song4k.upi -- \
    "$vodiv" -S song4k.upi >startup.txt
  cat_us=$(awk 'NR == 1 { print $2 }' startup.txt)
  vodiv_us=$(awk 'NR == 2 { print $2 }' startup.txt)
  startup[$locale]=$(awk -v c="$cat_us" -v v="$vodiv_us" 'BEGIN { printf "%.2f", v / c }')
  printf "  %-16s %12s %12s %13s\n" "LC_ALL=$locale" "$cat_us" "$vodiv_us" "${startup[$locale]}"
done

echo
echo "== Peak resident memory of vodiv -S =="
peak_kib() { # source
  local status=0
  if [[ -x /usr/bin/time ]]; then
    /usr/bin/time -f 'peak_rss_kib %M' -o peak.txt "$vodiv" -S "$1" >/dev/null 2>vodiv.err ||
      status=$?
  else
    "$build/bench/peak_rss" "$vodiv" -S "$1" >/dev/null 2>peak.txt || status=$?
  fi
  if [[ $status -ne 0 ]]; then
    echo "vodiv -S $1 failed with exit code $status" >&2
    return 1
  fi
  awk '/^peak_rss_kib/ { print $2 }' peak.txt
}
make_source song1.upi $((1 * mib)) 40
make_source song16.upi $((16 * mib)) 40
make_source long64.upi $((64 * mib)) $((1 * mib))
declare -A peak
printf "  %-34s %10s\n" "source" "peak KiB"
for entry in "song1.upi:1 MiB, 40-byte lines" "song16.upi:16 MiB, 40-byte lines" \
  "song64.upi:64 MiB, 40-byte lines" "long64.upi:64 MiB, 1 MiB lines" \
  "dense64.upi:64 MiB dense, 75-byte lines"; do
  file=${entry%%:*}
  peak[$file]=$(peak_kib "$file")
  printf "  %-34s %10s\n" "${entry#*:}" "${peak[$file]}"
done
peak_ratio=$(awk -v a="${peak[song64.upi]}" -v b="${peak[song16.upi]}" 'BEGIN { printf "%.3f", a / b }')
echo "  64 MiB / 16 MiB (40-byte lines):   $peak_ratio"

echo
echo "== Write calls to standard error for 20,000 warnings =="
writes=
if command -v strace >/dev/null; then
  # 128 counts do not divide by 3: one warning on each line.
  if [[ ! -f warn20k.upi ]]; then
    awk 'BEGIN { for (i = 0; i < 20000; i++) print "'\''A l3 c" }' >warn20k.upi
  fi
  status=0
  strace -f -qq -e trace=write -o strace.txt "$vodiv" -S warn20k.upi >/dev/null 2>warn20k.err ||
    status=$?
  diagnostics=$(grep -c 'Warning' warn20k.err || true)
  writes=$(grep -c 'write(2,' strace.txt || true)
  echo "  exit code $status, $diagnostics warnings, $writes write calls to fd 2" \
    "(one more for the line break after warnings)"
else
  echo "  skipped: strace is not installed"
fi

echo
echo "== Scaling by processors allowed (taskset), median of $runs, each beside cat and io_floor =="
all_cpus=$(nproc)
declare -A scale scale_cat scale_floor
# Each command under /usr/bin/time and taskset alike, so that what they add
# is the same for all three; the wall time is taken around them.
under() { # set label output command...
  local start end
  start=$(now_us)
  /usr/bin/time -f '%e %U %S %w %c' -o scale.txt taskset -c "$1" "${@:4}" >"$3" 2>/dev/null
  end=$(now_us)
  walls_of[$2]="${walls_of[$2]:-} $((end - start))"
}
if command -v taskset >/dev/null && [[ -x /usr/bin/time ]]; then
  for song in dense64 song64; do
    echo "  $song.upi:"
    printf "  %-5s %8s %7s %8s %9s %8s %7s %11s %9s %11s\n" "cpus" "seconds" "x cat" "x floor" \
      "cpu s" "switches" "chunks" "reconverted" "most held" "most at once"
    for cpus in 1 2 4 8 "$all_cpus"; do
      if ((cpus > all_cpus)) || [[ -n ${scale[$song $cpus]:-} ]]; then
        continue
      fi
      set=0-$((cpus - 1))
      declare -A walls_of=()
      cpu_times=() switches=()
      for ((i = 0; i < runs; i++)); do
        under "$set" cat cat.out cat "$song.upi"
        under "$set" floor /dev/null "$floor" "$song.upi" "${out_bytes[$song.upi]}"
        under "$set" vodiv /dev/null "$vodiv" -S "$song.upi"
        read -r _ user sys voluntary involuntary <scale.txt
        cpu_times+=("$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')")
        switches+=($((voluntary + involuntary)))
      done
      # shellcheck disable=SC2086
      scale[$song $cpus]=$(median ${walls_of[vodiv]})
      # shellcheck disable=SC2086
      scale_cat[$song $cpus]=$(median ${walls_of[cat]})
      # shellcheck disable=SC2086
      scale_floor[$song $cpus]=$(median ${walls_of[floor]})
      counts=$(taskset -c "$set" "$build/bench/parallel_counts" "$song.upi")
      field() { awk -v k="$1" '{ for (i = 1; i < NF; i++) if ($i == k) print $(i + 1) }' <<<"$counts"; }
      printf "  %-5s %8.3f %7s %8s %9.3f %8s %7s %11s %9s %11s\n" "$cpus" \
        "$(awk -v w="${scale[$song $cpus]}" 'BEGIN { print w / 1e6 }')" \
        "$(awk -v w="${scale[$song $cpus]}" -v c="${scale_cat[$song $cpus]}" \
          'BEGIN { printf "%.2f", w / c }')" \
        "$(awk -v w="${scale[$song $cpus]}" -v f="${scale_floor[$song $cpus]}" \
          'BEGIN { printf "%.2f", w / f }')" \
        "$(median "${cpu_times[@]}")" "$(median "${switches[@]}")" "$(field chunks)" \
        "$(field reconverted)" "$(field most_held)" "$(field most_converting)"
    done
  done
  echo "  (cat, io_floor and vodiv each under /usr/bin/time and the same taskset, in turns;"
  echo "   counts from build-bench/bench/parallel_counts, one run in process with the same plan)"
else
  echo "  skipped: needs taskset and /usr/bin/time (Debian: util-linux, time)"
fi

echo
echo "== Goals (one run, medians; $(nproc) cores) =="
goal() { # description condition(awk) shown
  local verdict
  verdict=$(awk "BEGIN { print (($2) ? \"met\" : \"missed\") }")
  printf "  %-58s %-7s %s\n" "$1" "$verdict" "$3"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "  Conversion near the limit of the machine:"
for song in dense64 song64; do
  name=$([[ $song == dense64 ]] && echo "dense" || echo "40-byte lines")
  r=$(ratio "${med[$song vodiv]}" "${med[$song cat]}")
  goal "64 MiB $name, all processors: vodiv <= 1.5x cat" "$r <= 1.5" \
    "(${r}x; floor $(ratio "${med[$song floor]}" "${med[$song cat]}")x)"
done
for entry in "dense64:dense:3.0" "song64:40-byte lines:2.5"; do
  IFS=: read -r song name most <<<"$entry"
  if [[ -n ${scale[$song 4]:-} ]]; then
    r=$(ratio "${scale[$song 4]}" "${scale_cat[$song 4]}")
    goal "64 MiB $name, 4 processors: vodiv <= ${most}x cat" "$r <= $most" \
      "(${r}x; floor $(ratio "${scale_floor[$song 4]}" "${scale_cat[$song 4]}")x)"
  fi
done
for entry in "dense8:dense:0.9" "song8:40-byte lines:0.6"; do
  IFS=: read -r song name most <<<"$entry"
  r=$(ratio "${med[$song vodiv]}" "${med[$song sed]}")
  goal "7.8 MB $name, one thread: vodiv <= ${most}x sed" "$r <= $most" "(${r}x)"
done
for locale in C C.UTF-8; do
  if [[ -n ${startup[$locale]:-} ]]; then
    goal "start-up, 4 KiB, LC_ALL=$locale: vodiv <= 1.1x cat" "${startup[$locale]} <= 1.1" \
      "(${startup[$locale]}x)"
  fi
done
if [[ -n $before ]]; then
  for entry in "dense8:dense" "song8:40-byte lines"; do
    IFS=: read -r song name <<<"$entry"
    r=$(ratio "${med[$song vodiv]}" "${med[$song before]}")
    goal "7.8 MB $name, one thread: vodiv <= 1.00x fb7cb91" "$r <= 1.00" "(${r}x)"
  done
fi
plain=$(ratio "${med[song64 vodiv]}" "${med[song64 cat]}")
dense=$(ratio "${med[dense64 vodiv]}" "${med[dense64 cat]}")
of_sed=$(ratio "${med[song64 vodiv]}" "${med[song64 sed]}")
echo "  Earlier goals: the one-pass conversion core:"
goal "64 MiB 40-byte lines: vodiv <= 4.5x cat" "$plain <= 4.5" "(${plain}x)"
goal "64 MiB dense: vodiv <= 5.5x cat" "$dense <= 5.5" "(${dense}x)"
goal "64 MiB 40-byte lines: vodiv faster than sed" "$of_sed < 1" "(${of_sed}x of sed)"
for locale in C C.UTF-8; do
  if [[ -n ${startup[$locale]:-} ]]; then
    goal "start-up, 4 KiB, LC_ALL=$locale: vodiv <= 1.2x cat" "${startup[$locale]} <= 1.2" \
      "(${startup[$locale]}x)"
  fi
done
if [[ -n $writes ]]; then
  goal "20,000 warnings: at most one write call per diagnostic" "$writes <= 20001" \
    "($writes calls)"
fi
goal "peak memory flat: 64 MiB <= 16 MiB + 10 %" "$peak_ratio <= 1.10" "(${peak_ratio}x)"
if [[ -z ${SKIP_GBENCH:-} ]]; then
  echo "  (in process >= 400 MB/s on 40-byte lines: read it from the Google Benchmark below)"
fi
echo "  Earlier goals: large sources converted in parallel (counts on 8 or more cores):"
goal "64 MiB 40-byte lines: vodiv <= 2x cat" "$plain <= 2" "(${plain}x)"
goal "64 MiB dense: vodiv <= 2x cat" "$dense <= 2" "(${dense}x)"
if [[ -n ${scale[dense64 4]:-} ]]; then
  four=$(ratio "${scale[dense64 4]}" "${scale_cat[dense64 4]}")
  goal "64 MiB dense, 4 processors: vodiv <= 3.5x cat" "$four <= 3.5" "(${four}x)"
fi
if [[ -n ${scale[dense64 1]:-} ]]; then
  one=$(ratio "${scale[dense64 1]}" "${med[dense64 sed]}")
  goal "64 MiB dense, 1 processor: vodiv faster than sed" "$one < 1" "(${one}x of sed)"
fi
for locale in C C.UTF-8; do
  if [[ -n ${startup[$locale]:-} ]]; then
    goal "start-up, 4 KiB, LC_ALL=$locale: vodiv <= 1.2x cat" "${startup[$locale]} <= 1.2" \
      "(${startup[$locale]}x)"
  fi
done
goal "peak memory: 64 MiB <= 16 MiB + 10 %" "$peak_ratio <= 1.10" "(${peak_ratio}x)"
if [[ -z ${SKIP_GBENCH:-} ]]; then
  echo "  (one thread in process >= 450 MB/s on 40-byte lines, >= 300 MB/s dense: read them"
  echo "   from the Google Benchmark below)"
fi

if [[ -z ${SKIP_GBENCH:-} ]]; then
  echo
  echo "== In-process conversion (Google Benchmark) =="
  # shellcheck disable=SC2086
  "$build/bench/conversion_benchmark" ${BENCH_ARGS:-}
fi

if [[ -z ${SKIP_COMPANIONS:-} ]]; then
  echo
  echo "== vodiv-check's memory =="
  BUILD=$build bash "$root/bench/check_memory.sh"
  echo
  echo "== vodiv-lsp's memory =="
  bash "$root/bench/lsp_memory.sh"
  echo
  echo "== vodiv-lsp under fast typing =="
  bash "$root/bench/lsp_typing.sh"
fi
