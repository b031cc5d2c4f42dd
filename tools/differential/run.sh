#!/usr/bin/env bash
# Runs two vodiv binaries on the same inputs and compares, byte for byte,
# what each leaves: standard output, standard error, the exit code and every
# file in its directory.
#
#   tools/differential/run.sh OLD_VODIV NEW_VODIV
#
# Every case runs each binary in a fresh directory of its own, as "vodiv"
# (argument zero), with a clean environment, a fake zrk first on PATH (it
# writes its arguments to zrk.args and exits with FAKE_ZRK_STATUS, 0 by
# default), and once under LC_ALL=C and once under LC_ALL=C.UTF-8. The
# inputs: every file in fuzz/corpus/, examples/demo.upi, a few hundred songs
# from bench/generate_song (plain, dense, with warnings, with each error
# 200 to 211; from a few lines to a few hundred KiB; some in CR LF or cut by
# Ctrl-Z; some with lines of 1 or 2 MiB, two with more than 65535 lines),
# most with -S and some through the compiler, and the command-line
# cases (no arguments, -?, no file name, a missing file, a source that
# would be overwritten, options passed on, and so on).
#
# It prints "N cases, M differences", lists the first differing cases with
# a short diff, and exits with 1 when there is any difference.
#
# Settings, from the environment:
#   JOBS=6      cases run at the same time
#   SHOW=10     differing cases shown in full
#   KEEP=1      keep the work directory (it is printed)
#   CXX=c++     compiler for generate_song, built from bench/ into the work
#               directory
#   LARGE=1     also songs of 8 to 40 MiB, which go the parallel path:
#               plain, dense, with warnings, with errors late in the file,
#               in 1 MiB lines and in CR LF
# The setups are shell text run later in each case directory, so they are
# written in single quotes on purpose.
# shellcheck disable=SC2016
set -euo pipefail

# shellcheck source=tools/differential/setup.sh
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh" "tools/differential/run.sh OLD_VODIV NEW_VODIV" \
  "$@"
jobs=${JOBS:-6}
show=${SHOW:-10}

inputs=$work/inputs
fake=$work/fake
mkdir -p "$inputs" "$fake" "$work/cases"

cat >"$fake/zrk" <<'EOF'
#!/bin/sh
# Stands in for the compiler: its arguments go to zrk.args, one a line.
printf '%s\n' "$@" >zrk.args
exit "${FAKE_ZRK_STATUS:-0}"
EOF
chmod +x "$fake/zrk"

# The case list: one case a line, fields separated by the byte 0x1F: name, the
# environment (NAME=VALUE words, or NOZRK for a PATH without the fake zrk),
# the setup (shell commands run in the fresh directory; $INPUTS is the
# inputs directory), then the arguments, one a field.
case_list=$work/cases.list
: >"$case_list"
add_case() { # name env setup arguments...
  local IFS=$'\x1f'
  printf '%s\n' "$*" >>"$case_list"
}

# Source names, so that base names of every length and each extension of
# the intermediate file come up.
names=(song.upi SONG0001.UPI s.upi a_long_song_name.upi song.uzi Song.Uvi song song.x)
next_name=0
song_case() { # name file options...
  local name=$1 file=$2 as=${names[next_name % ${#names[@]}]}
  shift 2
  next_name=$((next_name + 1))
  add_case "$name" "" "cp \"\$INPUTS/$file\" '$as'" "$@" "$as"
}

# Generated songs. Every seventh goes through the compiler, every
# thirteenth with -D; the rest use -S.
song_count=0
song() { # file generate_song arguments...
  local file=$1 options=(-S)
  shift
  "$generate" "$@" >"$inputs/$file"
  song_count=$((song_count + 1))
  if ((song_count % 13 == 0)); then
    options=(-D)
  elif ((song_count % 7 == 0)); then
    options=()
  fi
  song_case "song/$file" "$file" "${options[@]}"
}

sizes=(120 700 4K 30K 100K 300K)
lines=(40 75 600)
seed=0
for size in "${sizes[@]}"; do
  for line in "${lines[@]}" 2K; do
    seed=$((seed + 1))
    song "plain-$size-$line.upi" "$size" "$line" "$seed"
    song "dense-$size-$line.upi" --dense "$size" "$line" "$seed"
    song "warn-$size-$line.upi" --diagnostics "$size" "$line" "$seed"
  done
done
song plain-1M-lines.upi 200K 1M 3
song dense-1M-lines.upi --dense 200K 1M 4

# Each error, at a line the seed picks, in every form the seeds reach; and
# at the first and the last line.
for code in $(seq 200 211); do
  for i in $(seq 1 14); do
    size=${sizes[i % ${#sizes[@]}]}
    line=${lines[i % ${#lines[@]}]}
    song "error-$code-$i.upi" "--error=$code" "$size" "$line" $((code * 100 + i))
  done
  song "error-$code-first.upi" "--error=$code@1" 4K 40 "$code"
  song "error-$code-last.upi" "--error=$code@100" 4000 40 "$code"
done

# Line numbers past 65535 wrap in diagnostics. Sources of a few MiB also
# cross the block boundaries of a reader that takes 1 MiB or more at a time,
# and lines of 2 MiB are longer than such a block.
song error-wrap.upi --error=207@70000 3M 40 5
song warn-wrap.upi --diagnostics 3M 40 6
song dense-3M.upi --dense 3M 75 7
song plain-2M-lines.upi 5M 2M 8

# Songs large enough for the threads, each kind once.
if [[ -n ${LARGE:-} ]]; then
  song large-plain-8M.upi 8M 40 11
  song large-dense-16M.upi --dense 16M 75 12
  song large-warn-12M.upi --diagnostics 12M 40 13
  song large-error-207-late.upi --error=207@300000 24M 75 14
  song large-error-211-late.upi --error=211@150000 10M 40 15
  song large-lines-20M.upi 20M 1M 16
  song large-dense-40M.upi --dense 40M 75 17
  sed 's/$/\r/' "$inputs/large-plain-8M.upi" >"$inputs/crlf-large-plain-8M.upi"
  song_case song/crlf-large-plain-8M.upi crlf-large-plain-8M.upi -S
fi

# Text mode: carriage returns dropped, Ctrl-Z ends the text.
crlf_count=0
for file in plain-30K-40.upi dense-30K-75.upi warn-100K-40.upi error-203-2.upi \
  error-210-5.upi warn-4K-600.upi; do
  crlf_count=$((crlf_count + 1))
  sed 's/$/\r/' "$inputs/$file" >"$inputs/crlf-$file"
  song_case "song/crlf-$file" "crlf-$file" -S
  head -c $((crlf_count * 997)) "$inputs/$file" >"$inputs/ctrlz-$file"
  printf "\x1a'A {c}4 C300\n" >>"$inputs/ctrlz-$file"
  cat "$inputs/$file" >>"$inputs/ctrlz-$file"
  song_case "song/ctrlz-$file" "ctrlz-$file" -S
done
sed 's/$/\r/' "$inputs/dense-3M.upi" >"$inputs/crlf-dense-3M.upi"
song_case song/crlf-dense-3M.upi crlf-dense-3M.upi -S
for cut in $((1024 * 1024 - 1)) $((2 * 1024 * 1024 + 1)); do
  { head -c "$cut" "$inputs/warn-wrap.upi" && printf '\x1a' && cat "$inputs/warn-wrap.upi"; } \
    >"$inputs/ctrlz-$cut-warn-wrap.upi"
  song_case "song/ctrlz-$cut-warn-wrap.upi" "ctrlz-$cut-warn-wrap.upi" -S
done

# The fuzzer's corpus and the example, as they are.
mkdir -p "$inputs/corpus"
for file in "$root"/fuzz/corpus/*; do
  base=$(basename "$file")
  cp "$file" "$inputs/corpus/$base"
  add_case "corpus/$base" "" "cp \"\$INPUTS/corpus/$base\" ." -S "$base"
done
cp "$root/examples/demo.upi" "$inputs/demo.upi"
add_case example/demo-S "" 'cp "$INPUTS/demo.upi" .' -S demo.upi
add_case example/demo "" 'cp "$INPUTS/demo.upi" .' demo.upi
add_case example/demo-D "" 'cp "$INPUTS/demo.upi" .' -D demo.upi

# The command line.
demo='cp "$INPUTS/demo.upi" .'
warn='cp "$INPUTS/warn-4K-40.upi" song.upi'
add_case cli/no-arguments "" ""
add_case cli/usage "" "" "-?"
add_case cli/usage-slash "" "" "/?"
add_case cli/usage-after-file "" "$demo" demo.upi "-?" -x
add_case cli/only-options "" "" -x /y
add_case cli/missing-file "" "" missing.upi
add_case cli/missing-file-S "" "" -S missing.upi
add_case cli/same-name "" "$demo" song.mpi
add_case cli/same-name-mixed-case "" "" Song.MZI
add_case cli/same-name-mvi "" "$demo" demo.mvi
add_case cli/same-file-linked "" "$demo; ln -s demo.upi DEMO.MPI" -S demo.upi
add_case cli/output-is-directory "" "$demo; mkdir DEMO.MPI" -S demo.upi
add_case cli/source-is-directory "" "mkdir dir.upi" -S dir.upi
add_case cli/in-subdirectory "" 'mkdir sub; cp "$INPUTS/demo.upi" sub/' -S sub/demo.upi
add_case cli/options-passed "" "$demo" demo.upi -x /y -s
add_case cli/second-names "" "$demo" demo.upi b.upi c.upi -q
add_case cli/S-then-D "" "$demo" -S -D demo.upi
add_case cli/D-then-S "" "$demo" -D -S demo.upi
add_case cli/D-variants "" "$demo" -Dx /d demo.upi
add_case cli/S-variants "" "$demo" -Sfoo demo.upi
add_case cli/bare-dash "" "$demo" - / demo.upi
add_case cli/zrk-fails "FAKE_ZRK_STATUS=2" "$demo" -D demo.upi
add_case cli/no-zrk NOZRK "$demo" demo.upi
add_case cli/no-zrk-D NOZRK "$demo" -D demo.upi
add_case cli/warnings-compiled "" "$warn" song.upi
add_case cli/warnings-deleted "" "$warn" -D song.upi
add_case cli/warnings-zrk-fails "FAKE_ZRK_STATUS=3" "$warn" song.upi
add_case cli/empty-source "" ": >empty.upi" -S empty.upi

# Runs one case with one binary: prefix.out, prefix.err, prefix.code and the
# directory prefix.dir.
run_binary() { # binary prefix locale env setup arguments...
  local binary=$1 prefix=$2 locale=$3 env=$4 setup=$5
  shift 5
  local path="$fake:/usr/bin:/bin" settings=() word code=0
  for word in $env; do
    if [[ $word == NOZRK ]]; then
      path=/usr/bin:/bin
    else
      settings+=("$word")
    fi
  done
  mkdir "$prefix.dir"
  (cd "$prefix.dir" && INPUTS=$inputs eval "$setup")
  (cd "$prefix.dir" &&
    exec env -i PATH="$path" HOME=/nonexistent LC_ALL="$locale" "${settings[@]}" \
      timeout -k 5 120 bash -c 'exec -a vodiv "$0" "$@"' "$binary" "$@") \
    </dev/null >"$prefix.out" 2>"$prefix.err" || code=$?
  echo "$code" >"$prefix.code"
}

# What a directory holds: type, path, link target and mode of each entry.
listing() { # directory
  (cd "$1" && find . -mindepth 1 -printf '%y %p %l %m\n' | LC_ALL=C sort)
}

# The first differing byte, then the first lines of a diff (< old, > new).
short_diff() { # old new
  cmp "$1" "$2" 2>&1 | head -n 1 | sed "s|$1|old|; s|$2|new|; s/^/    /" || true
  diff -a "$1" "$2" 2>&1 | head -n 12 | cut -c 1-160 | sed 's/^/    /' || true
}

# Runs case number $1 of the list under both locales and writes its
# differences, if any, to cases/N.diff.
run_case() { # index
  local index=$1 line name env setup locale report=$work/cases/$1.diff
  line=$(sed -n "${index}p" "$case_list")
  local fields
  IFS=$'\x1f' read -r -a fields <<<"$line"
  name=${fields[0]}
  env=${fields[1]:-}
  setup=${fields[2]:-}
  local arguments=("${fields[@]:3}")
  : >"$report.tmp"
  for locale in C C.UTF-8; do
    local a=$work/cases/$index-$locale-old b=$work/cases/$index-$locale-new
    run_binary "$old" "$a" "$locale" "$env" "$setup" "${arguments[@]}"
    run_binary "$new" "$b" "$locale" "$env" "$setup" "${arguments[@]}"
    local found=()
    cmp -s "$a.code" "$b.code" || found+=("exit code $(cat "$a.code") vs $(cat "$b.code")")
    cmp -s "$a.out" "$b.out" || found+=(stdout)
    cmp -s "$a.err" "$b.err" || found+=(stderr)
    if [[ $(listing "$a.dir") != "$(listing "$b.dir")" ]]; then
      found+=("files: $(diff <(listing "$a.dir") <(listing "$b.dir") | grep '^[<>]' |
        head -n 4 | tr '\n' ' ')")
    fi
    local entry
    while read -r entry; do
      cmp -s "$a.dir/$entry" "$b.dir/$entry" 2>/dev/null || found+=("file $entry")
    done < <(cd "$a.dir" && find . -type f | LC_ALL=C sort)
    if ((${#found[@]} > 0)); then
      {
        printf '%s (LC_ALL=%s, vodiv' "$name" "$locale"
        printf ' %q' "${arguments[@]}"
        printf '): %s\n' "$(IFS=,; echo "${found[*]}")"
        [[ " ${found[*]} " == *" stdout "* ]] && short_diff "$a.out" "$b.out"
        [[ " ${found[*]} " == *" stderr "* ]] && short_diff "$a.err" "$b.err"
        for entry in "${found[@]}"; do
          if [[ $entry == "file "* ]]; then
            short_diff "$a.dir/${entry#file }" "$b.dir/${entry#file }"
          fi
        done
      } >>"$report.tmp"
    fi
    if [[ -z ${KEEP:-} ]]; then
      rm -rf "$a.dir" "$b.dir" "$a".{out,err,code} "$b".{out,err,code}
    fi
  done
  mv "$report.tmp" "$report"
}
export -f run_case run_binary listing short_diff
export work inputs fake old new case_list

total=$(wc -l <"$case_list")
seq 1 "$total" | xargs -P "$jobs" -I{} bash -c 'run_case {}'

differences=0
shown=0
for ((i = 1; i <= total; i++)); do
  if [[ ! -f $work/cases/$i.diff ]]; then
    echo "case $i did not finish" >&2
    differences=$((differences + 1))
  elif [[ -s $work/cases/$i.diff ]]; then
    differences=$((differences + 1))
    if ((shown < show)); then
      cat "$work/cases/$i.diff"
      shown=$((shown + 1))
    fi
  fi
done
kinds=$(cut -d $'\x1f' -f 1 "$case_list" | cut -d / -f 1 | sort | uniq -c |
  awk '{ printf "%s%s %s", (NR > 1 ? ", " : ""), $1, $2 }')
echo "old: $old"
echo "new: $new"
echo "$total cases ($kinds), each under LC_ALL=C and LC_ALL=C.UTF-8: $differences differences"
((differences == 0))
