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
#      to a file (the floor: read plus write) and `sed 's/$/\r/'` of it to a
#      file (the cheapest rewrite of every line), each as a ratio to cat;
#      the median of RUNS runs, all six commands taken in turns in one run;
#   2. the start-up: `vodiv -S` on a 4 KiB song against `cat` of it to a
#      file, both started directly by bench/startup_timer (no shell in
#      between), the median of STARTUP_RUNS runs, under LC_ALL=C and under
#      LC_ALL=C.UTF-8;
#   3. the peak resident memory of `vodiv -S` for sources of 1, 16 and
#      64 MiB of 40-byte lines, of 64 MiB in 1 MiB lines and of the dense
#      64 MiB song;
#   4. the write calls to standard error for 20,000 warnings (needs strace);
#   5. the scaling of the dense 64 MiB song by the processors allowed (1, 2,
#      4, 8 and all, by taskset): the median wall time of `vodiv -S`, its CPU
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

# One untimed round warms the page cache and checks both conversions.
for song in song64 dense64; do
  run_cat $song.upi
  run_sed $song.upi
  convert $song.upi
done
check_output song64.upi SONG64.MPI
check_output dense64.upi DENSE64.MPI
for ((i = 0; i < runs; i++)); do
  for song in song64 dense64; do
    timed "$song cat" run_cat $song.upi
    timed "$song sed" run_sed $song.upi
    timed "$song vodiv" convert $song.upi
    if [[ -n $baseline ]]; then
      timed "$song baseline" convert_by "$baseline" $song.upi
      timed "$song vodiv one" convert_by "$vodiv" $song.upi 0
      timed "$song baseline one" convert_by "$baseline" $song.upi 0
    fi
  done
done

declare -A med
for key in "${!times[@]}"; do
  # shellcheck disable=SC2086
  med[$key]=$(median ${times[$key]})
done

whole_process() { # song title
  echo
  echo "== Whole process: $2, median of $runs =="
  awk -v c="${med[$1 cat]}" -v s="${med[$1 sed]}" -v v="${med[$1 vodiv]}" 'BEGIN {
    printf "  %-26s %9s %13s\n", "command", "seconds", "ratio to cat"
    printf "  %-26s %9.3f %13.2f\n", "cat (the floor)", c / 1e6, 1
    printf "  %-26s %9.3f %13.2f\n", "sed '\''s/$/\\r/'\''", s / 1e6, s / c
    printf "  %-26s %9.3f %13.2f\n", "vodiv -S", v / 1e6, v / c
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
echo "== Scaling: 64 MiB dense, by processors allowed (taskset), median of $runs =="
all_cpus=$(nproc)
declare -A scale
if command -v taskset >/dev/null && [[ -x /usr/bin/time ]]; then
  printf "  %-5s %8s %8s %9s %8s %7s %11s %9s %11s\n" "cpus" "seconds" "x cat" "cpu s" \
    "switches" "chunks" "reconverted" "most held" "most at once"
  for cpus in 1 2 4 8 "$all_cpus"; do
    if ((cpus > all_cpus)) || [[ -n ${scale[$cpus]:-} ]]; then
      continue
    fi
    set=0-$((cpus - 1))
    walls=() cpu_times=() switches=()
    for ((i = 0; i < runs; i++)); do
      /usr/bin/time -f '%e %U %S %w %c' -o scale.txt taskset -c "$set" "$vodiv" -S dense64.upi \
        >/dev/null 2>&1
      read -r wall user sys voluntary involuntary <scale.txt
      walls+=("$wall")
      cpu_times+=("$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')")
      switches+=($((voluntary + involuntary)))
    done
    scale[$cpus]=$(median "${walls[@]}")
    counts=$(taskset -c "$set" "$build/bench/parallel_counts" dense64.upi)
    field() { awk -v k="$1" '{ for (i = 1; i < NF; i++) if ($i == k) print $(i + 1) }' <<<"$counts"; }
    printf "  %-5s %8.3f %8.2f %9.3f %8s %7s %11s %9s %11s\n" "$cpus" "${scale[$cpus]}" \
      "$(awk -v w="${scale[$cpus]}" -v c="${med[dense64 cat]}" 'BEGIN { print w * 1e6 / c }')" \
      "$(median "${cpu_times[@]}")" "$(median "${switches[@]}")" "$(field chunks)" \
      "$(field reconverted)" "$(field most_held)" "$(field most_converting)"
  done
  echo "  (counts from build-bench/bench/parallel_counts, one run in process with the same plan)"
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
plain=$(ratio "${med[song64 vodiv]}" "${med[song64 cat]}")
dense=$(ratio "${med[dense64 vodiv]}" "${med[dense64 cat]}")
of_sed=$(ratio "${med[song64 vodiv]}" "${med[song64 sed]}")
echo "  One-pass conversion core:"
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
echo "  Large sources converted in parallel (counts on 8 or more cores):"
goal "64 MiB 40-byte lines: vodiv <= 2x cat" "$plain <= 2" "(${plain}x)"
goal "64 MiB dense: vodiv <= 2x cat" "$dense <= 2" "(${dense}x)"
if [[ -n ${scale[4]:-} ]]; then
  four=$(awk -v w="${scale[4]}" -v c="${med[dense64 cat]}" 'BEGIN { printf "%.2f", w * 1e6 / c }')
  goal "64 MiB dense, 4 processors: vodiv <= 3.5x cat" "$four <= 3.5" "(${four}x)"
fi
if [[ -n ${scale[1]:-} ]]; then
  one=$(awk -v w="${scale[1]}" -v s="${med[dense64 sed]}" 'BEGIN { printf "%.2f", w * 1e6 / s }')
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
