#!/usr/bin/env bash
# The instructions two vodiv-lsp binaries spend opening the same song, as
# valgrind's callgrind counts them.
#
#   bench/lsp_opening_cost.sh OLD_LSP NEW_LSP [SIZE]
#
# It generates a plain song of SIZE (default 1M) with bench/generate_song,
# turns it into UTF-8 as an editor holds it, and has each binary read one
# conversation: initialize, the song opened, shutdown and exit. It prints
# the instructions of each and the new one's as a share of the old's. The
# two must give the same answers, or it fails.
#
# Needs valgrind, perl, iconv and a C++ compiler (CXX, default c++).
set -euo pipefail

if [[ $# -lt 2 || $# -gt 3 ]]; then
  echo "usage: bench/lsp_opening_cost.sh OLD_LSP NEW_LSP [SIZE]" >&2
  exit 2
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vodiv-lsp-cost.XXXXXX")
trap 'rm -rf "$work"' EXIT
"${CXX:-c++}" -std=c++20 -O2 -o "$work/generate_song" "$root/bench/generate_song.cpp" \
  "$root/bench/song_generator.cpp"
"$work/generate_song" "${3:-1M}" >"$work/song.upi"
iconv -f CP932 -t UTF-8 "$work/song.upi" >"$work/song.txt"
perl -I"$root/bench" -Mlsp_frames -e '
  open(my $in, "<:raw", $ARGV[0]) or die "$ARGV[0]: $!";
  local $/;
  my $text = <$in>;
  frame(q({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}));
  frame(q({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)
        . q({"uri":"file:///bench/song.upi","languageId":"vodiv","version":1,"text":")
        . escaped($text) . q("}}}));
  frame(q({"jsonrpc":"2.0","id":2,"method":"shutdown"}));
  frame(q({"jsonrpc":"2.0","method":"exit"}));
' "$work/song.txt" >"$work/open.bin"

instructions() { # NAME BINARY
  valgrind --tool=callgrind --callgrind-out-file="$work/$1.out" "$2" <"$work/open.bin" \
    >"$work/$1.answers" 2>"$work/$1.log"
  awk '/Collected :/ { print $NF }' "$work/$1.log"
}
old=$(instructions old "$1")
new=$(instructions new "$2")
if ! cmp -s "$work/old.answers" "$work/new.answers"; then
  echo "the two binaries answer differently" >&2
  exit 1
fi
awk -v old="$old" -v new="$new" -v size="$(stat -c %s "$work/song.txt")" 'BEGIN {
  printf "opening %d bytes: %d instructions before, %d after: %.3f of before (%.1f %% fewer)\n",
    size, old, new, new / old, 100 * (1 - new / old) }'
