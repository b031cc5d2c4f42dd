#!/usr/bin/env bash
# Peak resident memory of vodiv-check against the size of what it reports.
#
#   bench/check_memory.sh   (from any directory of a clone)
#
# vodiv-check writes each file's lines as they are found, so its memory
# should follow the longest source line, not the number of lines it writes.
# For each case it prints the peak resident memory of a large source, of the
# same source at a sixteenth of the size, their ratio (about 1 when memory
# does not grow with the report) and the report's size against that peak:
#   1. a million warnings, GNU and JSON (one 8-byte line each);
#   2. --explain on 60 MiB of short lines, GNU and JSON;
#   3. --explain on one line of 16 MiB against one of 1 MiB: here memory
#      may follow the line, and the ratio is that of the lines;
#   4. the page of --format=html for a 3.75 MiB song: its peak against the
#      song, which the page holds whole.
#
# It builds the bench preset (build-bench/, Release) unless BUILD names a
# build directory that holds vodiv-check already. Peak memory comes from
# /usr/bin/time (Debian: time) when it is there, else from the bench's own
# peak_rss helper.
#
# Settings, from the environment:
#   BUILD=dir   a build directory with vodiv-check (default: build-bench)
#   WORK=dir    where the sources and reports go (default BUILD/check-memory)
#   JOBS=4      parallel jobs for the build
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source "$root/bench/bench_build.sh"
check=$build/vodiv-check
work=${WORK:-$build/check-memory}
mkdir -p "$work"
cd "$work"

# The peak resident memory of a command in KiB; its output goes to report.out.
peak_kib() {
  local status=0
  if [[ -x /usr/bin/time ]]; then
    /usr/bin/time -f %M -o peak.txt "$@" >report.out 2>report.err || status=$?
  else
    "$build/bench/peak_rss" "$@" >report.out 2>peak.txt || status=$?
  fi
  # vodiv-check exits 1 for warnings only and 2 for errors; more is a fault.
  if ((status > 2)) || [[ -s report.err ]]; then
    echo "$* failed with exit status $status:" >&2
    head -c 2000 report.err >&2
    exit 1
  fi
  tail -n 1 peak.txt
}

# Writes $1 with the line $3 (without its feed) repeated until the file
# holds $2 bytes or a little more.
repeat_line() {
  local name=$1 size=$2 line=$3
  if [[ -f $name && $(stat -c %s "$name") -ge $size ]]; then
    return
  fi
  local count=$(((size + ${#line}) / (${#line} + 1)))
  { yes "$line" || :; } | head -n "$count" >"$name"
}

# Writes $1 as one line of $2 bytes or a little more: a part header, then
# the piece $3 again and again.
one_line() {
  local name=$1 size=$2 piece=$3
  if [[ -f $name && $(stat -c %s "$name") -ge $size ]]; then
    return
  fi
  { printf "'A "; { yes "$piece" || :; } | head -n $((size / ${#piece})) | tr -d '\n'; echo; } >"$name"
}

mib=$((1024 * 1024))
repeat_line warnings-1m.upi $((8 * 1000 * 1000)) "'A l3 c"
repeat_line warnings-62k.upi $((8 * 1000 * 1000 / 16)) "'A l3 c"
explain_line="'A {ce}4 {ceg}4 {c>c}2,16,2 l8 c"
repeat_line explain-60m.upi $((60 * mib)) "$explain_line"
repeat_line explain-3750k.upi $((60 * mib / 16)) "$explain_line"
one_line long-16m.upi $((16 * mib)) "{ce}4 {ceg}4 "
one_line long-1m.upi $((1 * mib)) "{ce}4 {ceg}4 "

# ratio A B: A / B with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

printf '%-34s %12s %12s %7s %12s %9s\n' case "large KiB" "small KiB" ratio "report KiB" "report/peak"
measure() { # label large small [options...]
  local label=$1 large=$2 small=$3
  shift 3
  local small_kib large_kib report_kib
  small_kib=$(peak_kib "$check" "$@" "$small")
  large_kib=$(peak_kib "$check" "$@" "$large")
  report_kib=$(($(stat -c %s report.out) / 1024))
  printf '%-34s %12s %12s %7s %12s %9s\n' "$label" "$large_kib" "$small_kib" \
    "$(ratio "$large_kib" "$small_kib")" "$report_kib" "$(ratio "$report_kib" "$large_kib")"
}
measure "1,000,000 warnings, gnu" warnings-1m.upi warnings-62k.upi
measure "1,000,000 warnings, json" warnings-1m.upi warnings-62k.upi --format=json
measure "--explain, 60 MiB, gnu" explain-60m.upi explain-3750k.upi --explain
measure "--explain, 60 MiB, json" explain-60m.upi explain-3750k.upi --explain --format=json
measure "--explain, one line of 16 MiB" long-16m.upi long-1m.upi --explain

# The page holds the song's text and its constructs until the song's part of
# it is written, so its memory follows the song; the page itself goes out in
# blocks.
printf '\n%-34s %12s %12s %12s %9s\n' case "song KiB" "peak KiB" "page KiB" "peak/song"
song_kib=$(($(stat -c %s explain-3750k.upi) / 1024))
page_kib=$(peak_kib "$check" --format=html explain-3750k.upi)
printf '%-34s %12s %12s %12s %9s\n' "--format=html, 3.75 MiB" "$song_kib" "$page_kib" \
  "$(($(stat -c %s report.out) / 1024))" "$(ratio "$page_kib" "$song_kib")"
