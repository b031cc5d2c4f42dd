#!/usr/bin/env bash
# How soon vodiv-lsp shows the diagnostics of the last change when changes
# come faster than it checks them.
#
#   bench/lsp_typing.sh     (from any directory of a clone)
#
# It builds the bench preset (build-bench/, Release), generates a 1 MiB
# song with bench/generate_song, turns it into UTF-8 as an editor holds it,
# and runs bench/typing_latency: the song is opened, then BURSTS bursts of
# CHANGES whole-text changes are written back to back, each burst timed
# from its last change written to that change's diagnostics read. It prints
# one line per burst with its publishes (the goal: at most 2), the median,
# and the slowest burst against the goal of 50 ms. A timing, not a test:
# the machine's other work shows in it.
#
# Needs cmake, g++, Google Benchmark (for the bench preset) and iconv.
#
# Settings, from the environment:
#   BURSTS=5     bursts timed
#   CHANGES=50   changes in each burst
#   JOBS=6       parallel jobs for the build
#   WORK=dir     where the song goes (default build-bench/lsp)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=${WORK:-$root/build-bench/lsp}

cd "$root"
cmake --preset bench >/dev/null
cmake --build --preset bench -j "${JOBS:-6}" >/dev/null

build=$root/build-bench
mkdir -p "$work"
cd "$work"
"$build/bench/generate_song" 1M >typing.upi
iconv -f CP932 -t UTF-8 typing.upi >typing.txt

echo "1 MiB song ($(stat -c %s typing.txt) bytes of UTF-8), ${BURSTS:-5} bursts of ${CHANGES:-50} changes:"
"$build/bench/typing_latency" "$build/vodiv-lsp" typing.txt "${BURSTS:-5}" "${CHANGES:-50}" |
  tee typing.out
most=$(awk '/^  median/ { print $5 }' typing.out)
publishes=$(awk '/^  burst/ { if ($5 > most) most = $5 } END { print most + 0 }' typing.out)
verdict=$(awk -v m="$most" -v p="$publishes" 'BEGIN { print (m <= 50 && p <= 2 ? "met" : "missed") }')
echo "  goal: each burst ends in at most 2 publishes, the last within 50 ms of its last change:" \
  "$verdict (most ${publishes} publishes, ${most} ms)"
