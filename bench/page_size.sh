#!/usr/bin/env bash
# The page of vodiv-check --format=html at any size: its bytes against the
# song's, and the time headless Chromium takes to open it and draw a
# screenshot.
#
#   bench/page_size.sh   (from any directory of a clone)
#
# For dense songs (generate_song --dense) of 16 KiB, 64 KiB, 256 KiB and
# 4 MiB it prints the song's size, the page's size and their ratio, the
# cards on the page, the seconds vodiv-check took, the seconds Chromium took
# from its start to the screenshot (its own start-up included), and each
# goal as met or missed: the page of the 4 MiB song at most 8 times the
# song and drawn within 30 s, the page of each song up to 256 KiB drawn
# within 3 s. One run each; the figures move with the machine's load.
#
# It builds the bench preset (build-bench/, Release) unless BUILD names a
# build directory that holds vodiv-check and bench/generate_song already.
#
# Settings, from the environment:
#   BUILD=dir      a build directory (default: build-bench)
#   WORK=dir       where the songs, pages and screenshots go (default BUILD/page-size)
#   CHROMIUM=path  the browser (default: chromium, else chromium-browser)
#   JOBS=4         parallel jobs for the build
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source "$root/bench/bench_build.sh"
check=$build/vodiv-check
generate=$build/bench/generate_song
chromium=${CHROMIUM:-$(command -v chromium || command -v chromium-browser || echo chromium)}
work=${WORK:-$build/page-size}
mkdir -p "$work"
cd "$work"

now() { date +%s.%N; }
seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# goal FIGURE LIMIT: met when the figure is at most the limit.
goal() { awk -v a="$1" -v b="$2" 'BEGIN { print (a <= b ? "met" : "MISSED") }'; }

printf '%-8s %10s %12s %8s %7s %9s %11s  %s\n' song "song KiB" "page KiB" "× song" cards \
  "check s" "Chromium s" goals
for size in 16K 64K 256K 4M; do
  song=dense-$size.upi
  [[ -f $song ]] || "$generate" --dense "$size" >"$song"
  start=$(now)
  status=0
  "$check" --format=html "$song" >"$song.html" || status=$?
  if ((status > 2)); then
    echo "vodiv-check failed on $song with exit status $status" >&2
    exit 1
  fi
  check_seconds=$(seconds_since "$start")
  profile=$(mktemp -d "$work/profile.XXXXXX")
  rm -f "$song.png"
  start=$(now)
  timeout 300 "$chromium" --headless --no-sandbox --disable-gpu --no-first-run \
    --user-data-dir="$profile" --window-size=1280,2400 --screenshot="$work/$song.png" \
    "file://$work/$song.html" >/dev/null 2>&1 || true
  browse_seconds=$(seconds_since "$start")
  rm -rf "$profile"
  [[ -s $song.png ]] || browse_seconds=never
  song_bytes=$(stat -c %s "$song")
  page_bytes=$(stat -c %s "$song.html")
  times=$(ratio "$page_bytes" "$song_bytes")
  cards=$(grep -c '<section class="card ' "$song.html" || true)
  limit=3
  goals=""
  if [[ $size == 4M ]]; then
    limit=30
    goals="size $(goal "$times" 8), "
  fi
  if [[ $browse_seconds == never ]]; then
    goals+="drawn MISSED (no screenshot)"
  else
    goals+="drawn within ${limit} s $(goal "$browse_seconds" "$limit")"
  fi
  printf '%-8s %10s %12s %8s %7s %9s %11s  %s\n' "$size" $((song_bytes / 1024)) \
    $((page_bytes / 1024)) "$times" "$cards" "$check_seconds" "$browse_seconds" "$goals"
done
