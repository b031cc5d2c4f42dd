#!/usr/bin/env bash
# Runs the whole CI (.ci/run, with CI=true) on a fresh clone of one commit
# while as many compile jobs as there are cores run beside it, the way a busy
# machine runs it. Prints the time of each step and every failing test, and
# exits with the status of .ci/run.
#
#   tools/ci-under-load.sh [--quiet] [--jobs N] [--keep] [COMMIT]
#
# COMMIT defaults to HEAD of the repository this script is in. --quiet runs
# without the load, for comparison; --jobs sets the number of compile jobs
# (default: the number of cores); --keep leaves the clone behind. The whole
# log is kept either way and its path printed at the end.
set -euo pipefail

usage() {
  sed -n '2,12s/^# \{0,1\}//p' "$0" >&2
  exit 2
}

quiet=false
keep=false
jobs=$(nproc)
commit=
while (($# > 0)); do
  case "$1" in
    --quiet) quiet=true ;;
    --keep) keep=true ;;
    --jobs)
      (($# >= 2)) || usage
      jobs=$2
      shift
      ;;
    --jobs=*) jobs=${1#--jobs=} ;;
    -h | --help) usage ;;
    -*) usage ;;
    *)
      [ -z "$commit" ] || usage
      commit=$1
      ;;
  esac
  shift
done
case "$jobs" in
  '' | *[!0-9]*) usage ;;
esac

repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
commit=$(git -C "$repo" rev-parse --verify "${commit:-HEAD}^{commit}")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ci-under-load.XXXXXX")
log=$scratch/ci.log
times=$scratch/times
load_pids=()

stop_load() {
  local pid
  for pid in "${load_pids[@]}"; do
    kill -- "-$pid" 2>/dev/null || true
  done
  for pid in "${load_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  load_pids=()
}

clean_up() {
  stop_load
  if ! $keep; then
    rm -rf "$scratch/clone" "$scratch/load"
  fi
}
trap clean_up EXIT
trap 'exit 130' INT TERM

echo "Cloning $commit of $repo into $scratch/clone"
git clone --quiet --no-local --no-checkout "$repo" "$scratch/clone"
git -C "$scratch/clone" checkout --quiet --detach "$commit"

# Each job compiles the project's sources one after another, over and over,
# from a copy of its own; nothing of it touches the clone under test.
start_load() {
  git clone --quiet --no-local --no-checkout "$repo" "$scratch/load"
  git -C "$scratch/load" checkout --quiet --detach "$commit"
  local sources
  sources=$(cd "$scratch/load" && find src -name '*.cpp' ! -name '*windows*' | sort | tr '\n' ' ')
  local i
  for ((i = 0; i < jobs; i++)); do
    # A group of its own, so that stopping it stops the compiler it runs.
    setsid bash -c '
      cd "$1" || exit 1
      shift
      while :; do
        for source in "$@"; do
          g++ -std=c++20 -O2 -Isrc -c "$source" -o /dev/null 2>/dev/null || true
        done
      done' load "$scratch/load" $sources &
    load_pids+=($!)
  done
  echo "Load: $jobs compile jobs"
}

if $quiet; then
  echo "Quiet: no load"
else
  start_load
fi

# Every line goes to the log and the screen; each step's first line, and the
# end, are stamped with the time in $times.
echo "Running .ci/run in $scratch/clone (log: $log)"
status=0
(cd "$scratch/clone" && CI=true bash .ci/run 2>&1) |
  perl -MTime::HiRes=time -ne '
    BEGIN {
      $| = 1;
      open($log, ">", $ARGV[0]) or die; open($times, ">", $ARGV[1]) or die;
      shift @ARGV; shift @ARGV;
      $log->autoflush(1); $times->autoflush(1);
      printf $times "%.3f\tdefault build and tests\n", time;
    }
    print; print $log $_;
    # A step of .ci/run is named by its file; other "== " lines are parts of one.
    if (/^== (.+)$/) {
      my $name = $1;
      printf $times "%.3f\t%s%s\n", time, ($name =~ /^\S+\.sh$/ ? "" : "  "), $name;
    }
    END { printf $times "%.3f\tend\n", time; }
  ' "$log" "$times" || status=$?
pipe=("${PIPESTATUS[@]}")
((pipe[0] == 0)) || status=${pipe[0]}
stop_load

echo
if $quiet; then
  echo "== Times of the steps (quiet)"
else
  echo "== Times of the steps (loaded: $jobs compile jobs)"
fi
# A step's time runs from its first line to the next step's (sub-steps,
# indented, to the next line of either kind).
awk -F'\t' '
  { at[NR] = $1; name[NR] = $2 }
  END {
    for (i = 1; i < NR; i++) {
      next_at = at[i + 1]
      if (name[i] !~ /^  /) {
        for (j = i + 1; j < NR && name[j] ~ /^  /; j++) {}
        next_at = at[j]
      }
      printf "%8.1f s  %s\n", next_at - at[i], name[i]
    }
    printf "%8.1f s  total\n", at[NR] - at[1]
  }' "$times"

echo
# Each failing test once per step: from ctest's list of failures (with its
# verdict, Failed or Timeout) and from what a gtest binary run directly, as
# in the Windows step, prints.
failures=$(awk '
  BEGIN { step = "default build and tests" }
  /^== / { step = substr($0, 4); sub(/^ +/, "", step); listing = 0; next }
  /^The following tests FAILED:/ { listing = 1; next }
  listing && /^[[:space:]]+[0-9]+ - / {
    line = $0
    sub(/^[[:space:]]+[0-9]+ - /, "", line)
    verdict = line
    sub(/ \(.*$/, "", line)
    sub(/^[^(]*/, "", verdict)
    if (!((step, line) in seen)) order[++count] = step SUBSEP line
    seen[step, line] = " " verdict
    next
  }
  { listing = 0 }
  /^\[  FAILED  \] / && $4 !~ /^[0-9]+$/ {
    name = $4
    sub(/,$/, "", name)
    if (!((step, name) in seen)) { order[++count] = step SUBSEP name; seen[step, name] = "" }
  }
  END {
    for (i = 1; i <= count; i++) {
      split(order[i], part, SUBSEP)
      print part[1] ": " part[2] seen[part[1], part[2]]
    }
  }' "$log")
if [ -n "$failures" ]; then
  echo "== Failing tests"
  echo "$failures"
fi
last_step=$(awk -F'\t' '$2 != "end" { step = $2 } END { sub(/^ +/, "", step); print step }' "$times")
if ((status != 0)); then
  echo "FAIL: .ci/run exited with $status in $last_step; log: $log"
else
  echo "ok: .ci/run passed; log: $log"
fi
exit "$status"
