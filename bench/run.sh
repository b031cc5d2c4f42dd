#!/usr/bin/env bash
# How fast VODIV converts, against the floor and against a script.
#
#   bench/run.sh            (from any directory of a clone)
#
# It builds the bench preset (build-bench/, Release), generates MML sources
# with bench/generate_song, and prints:
#   1. the whole process on a 64 MiB source of 40-byte lines, best of RUNS
#      runs each, taken in turns in one run: `vodiv -S`, `cat` of the source
#      to a file (the floor: read plus write) and `sed 's/$/\r/'` of it to a
#      file (the cheapest rewrite of every line), each as a ratio to cat;
#   2. the peak resident memory of `vodiv -S` for sources of 1, 16 and
#      64 MiB of 40-byte lines, and of 64 MiB in 1 MiB lines;
#   3. the in-process Google Benchmark (bytes per second).
#
# Needs cmake, g++ and Google Benchmark (Debian: libbenchmark-dev). Peak
# memory comes from /usr/bin/time (Debian: time) when it is there, else from
# the bench's own peak_rss helper (getrusage).
#
# Settings, from the environment:
#   RUNS=5          runs of each timed command; the best one counts
#   WORK=dir        where the sources and outputs go (default build-bench/run)
#   BENCH_ARGS=...  arguments for conversion_benchmark, for example
#                   --benchmark_filter=Convert --benchmark_repetitions=5
#   SKIP_GBENCH=1   leave out part 3
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${RUNS:-5}
work=${WORK:-$root/build-bench/run}

cd "$root"
cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null

build=$root/build-bench
vodiv=$build/vodiv
generate=$build/bench/generate_song
mkdir -p "$work"
cd "$work"

mib=$((1024 * 1024))
make_source() { # name size line_bytes
  if [[ ! -f $1 || $(stat -c %s "$1") -ne $2 ]]; then
    "$generate" "$2" "$3" >"$1"
  fi
}

# Microseconds, without starting a process.
now_us() { echo "${EPOCHREALTIME/./}"; }

# Converts $1 (a .upi source) and checks the result: exit code 0, and as many
# lines in the intermediate file as in the source.
convert() {
  local status=0
  "$vodiv" -S "$1" >/dev/null 2>vodiv.err || status=$?
  if [[ $status -ne 0 || -s vodiv.err ]]; then
    echo "vodiv -S $1 failed with exit code $status:" >&2
    head -c 2000 vodiv.err >&2
    exit 1
  fi
}

check_output() { # source intermediate
  local in out
  in=$(wc -l <"$1")
  out=$(wc -l <"$2")
  if [[ $in -ne $out ]]; then
    echo "$2 has $out lines, $1 has $in" >&2
    exit 1
  fi
}

make_source song64.upi $((64 * mib)) 40

declare -A best
timed() { # label command...
  local start end elapsed
  start=$(now_us)
  "${@:2}"
  end=$(now_us)
  elapsed=$((end - start))
  if [[ -z ${best[$1]:-} || $elapsed -lt ${best[$1]} ]]; then
    best[$1]=$elapsed
  fi
}
run_cat() { cat song64.upi >cat.out; }
run_sed() { sed 's/$/\r/' song64.upi >sed.out; }
run_vodiv() { convert song64.upi; }

# One untimed round warms the page cache for all three.
run_cat
run_sed
run_vodiv
check_output song64.upi SONG64.MPI
for ((i = 0; i < runs; i++)); do
  timed cat run_cat
  timed sed run_sed
  timed vodiv run_vodiv
done

echo "== Whole process: 64 MiB source, 40-byte lines, best of $runs =="
awk -v c="${best[cat]}" -v s="${best[sed]}" -v v="${best[vodiv]}" 'BEGIN {
  printf "  %-26s %9s %13s\n", "command", "seconds", "ratio to cat"
  printf "  %-26s %9.3f %13.2f\n", "cat (the floor)", c / 1e6, 1
  printf "  %-26s %9.3f %13.2f\n", "sed '\''s/$/\\r/'\''", s / 1e6, s / c
  printf "  %-26s %9.3f %13.2f\n", "vodiv -S", v / 1e6, v / c
  printf "  goal, vodiv within 3x of cat:  %s (%.2fx)\n", (v <= 3 * c ? "met" : "missed"), v / c
  printf "  goal, vodiv faster than sed:   %s (%.2fx of sed)\n", (v < s ? "met" : "missed"), v / s
}'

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
printf "  %-32s %10s\n" "source" "peak KiB"
for entry in "song1.upi:1 MiB, 40-byte lines" "song16.upi:16 MiB, 40-byte lines" \
  "song64.upi:64 MiB, 40-byte lines" "long64.upi:64 MiB, 1 MiB lines"; do
  file=${entry%%:*}
  kib=$(peak_kib "$file")
  printf "  %-32s %10s\n" "${entry#*:}" "$kib"
done

if [[ -z ${SKIP_GBENCH:-} ]]; then
  echo
  echo "== In-process conversion (Google Benchmark) =="
  # shellcheck disable=SC2086
  "$build/bench/conversion_benchmark" ${BENCH_ARGS:-}
fi
