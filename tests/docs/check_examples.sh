#!/usr/bin/env bash
# Runs every example session that a document shows and compares what each
# command prints with what the document says it prints, byte for byte.
#
#   check_examples.sh TOOLS EXAMPLES FILE...
#
# TOOLS is the folder of vodiv, vodiv-check and vodiv-lsp, first on PATH;
# EXAMPLES the folder copied as examples/ into each session's empty folder.
# A session is a ```console block of a Markdown file, or an .EX block of a
# man page whose first line starts with "$ ". In it each "$ COMMAND" line is
# run by bash (standard error joined to standard output, LC_ALL=C.UTF-8, no
# zrk on PATH); the lines after it, up to the next "$ ", are its output, as
# a terminal shows it (a carriage return before a line feed shows as none).
# The "$ cat NAME" commands that open a session, of files not there, make
# each NAME of the lines shown, in Shift_JIS, as a song is written.
set -uo pipefail

tools=$(cd "$1" && pwd)
examples=$(cd "$2" && pwd)
shift 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
sessions=0
commands=0
failures=0

# The text of a man page line as man shows it.
unescape_man() {
  sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\(->/→/g' -e 's/\\&//g' \
    -e 's/\\e/\\/g'
}

# Writes each session of the file as a file of its own in $1.
split_sessions() {
  local out=$1 file=$2
  case "$file" in
    *.md)
      awk -v out="$out" '
        /^```console$/ { n++; inside = 1; next }
        /^```/ { inside = 0; next }
        inside { print > (out "/" sprintf("%03d", n)) }' "$file"
      ;;
    *)
      awk -v out="$out" '
        /^\.EX$/ { n++; inside = 1; first = 1; next }
        /^\.EE$/ { inside = 0; next }
        inside && first { first = 0; if ($0 !~ /^\$ /) { inside = 0; next } }
        inside { print > (out "/" sprintf("%03d", n)) }' "$file"
      for session in "$out"/*; do
        [ -e "$session" ] || continue
        unescape_man <"$session" >"$session.text" && mv "$session.text" "$session"
      done
      ;;
  esac
}

run_command() {
  local dir=$1 command=$2
  (cd "$dir" && env -i PATH="$tools:/usr/bin:/bin" HOME="$dir" LC_ALL=C.UTF-8 \
    bash -c "$command" </dev/null 2>&1)
}

# Runs one session; its expected outputs are gathered line by line.
check_session() {
  local label=$1 session=$2
  local dir=$scratch/work
  rm -rf "$dir" && mkdir -p "$dir" && cp -r "$examples" "$dir/examples"
  local command="" expected=$scratch/expected line
  defining=1
  : >"$expected"
  while IFS= read -r line || [ -n "$line" ]; do
    if [[ $line == '$ '* ]]; then
      if [ -n "$command" ]; then
        finish_command "$label" "$dir" "$command" "$expected"
      fi
      command=${line#'$ '}
      : >"$expected"
    else
      printf '%s\n' "$line" >>"$expected"
    fi
  done <"$session"
  [ -z "$command" ] || finish_command "$label" "$dir" "$command" "$expected"
}

finish_command() {
  local label=$1 dir=$2 command=$3 expected=$4
  local name=${command#cat }
  if [ "$defining" = 1 ] && [ "$name" != "$command" ] && [[ $name != *[[:space:]]* ]] &&
    [ ! -e "$dir/$name" ]; then
    iconv -f UTF-8 -t CP932 "$expected" >"$dir/$name"
    return
  fi
  defining=0
  commands=$((commands + 1))
  run_command "$dir" "$command" | sed 's/\r$//' >"$scratch/actual"
  if ! cmp -s "$expected" "$scratch/actual"; then
    failures=$((failures + 1))
    echo "FAIL: $label: \$ $command"
    diff -u --label shown --label printed "$expected" "$scratch/actual" | head -n 40
  fi
}

for file in "$@"; do
  rm -rf "$scratch/sessions" && mkdir -p "$scratch/sessions"
  split_sessions "$scratch/sessions" "$file"
  for session in "$scratch/sessions"/*; do
    [ -e "$session" ] || continue
    sessions=$((sessions + 1))
    check_session "${file##*/}, session ${session##*/}" "$session"
  done
done

echo "$sessions sessions, $commands commands checked, $failures differ"
if ((commands == 0)); then
  echo "FAIL: no example found in $*"
  exit 1
fi
((failures == 0))
