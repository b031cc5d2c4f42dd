#!/usr/bin/env bash
# What a document costs vodiv-lsp in resident memory.
#
#   bench/lsp_memory.sh     (from any directory of a clone)
#
# It builds the bench preset (build-bench/, Release), generates songs with
# bench/generate_song (the plain one, about one brace construct in 34 bytes,
# and the dense one, about one in 15), turns each into UTF-8 as an editor
# holds it, and runs vodiv-lsp on three conversations: one that opens the
# song; one that opens it and asks for the inlay hints over the whole of
# it, then a hover, the code actions over the whole of it, the semantic
# tokens, the outline and the folding ranges; and one that opens it and then
# sends the whole text again as a change, as every keystroke does. For each it
# prints the document's size, the server's peak resident memory (getrusage,
# through bench/peak_rss) and the ratio of the two; the goal is at most 8.
#
# Needs cmake, g++, Google Benchmark (for the bench preset), perl and iconv.
#
# Settings, from the environment:
#   SIZES="10 50"   the song sizes in MiB
#   JOBS=6          parallel jobs for the build
#   WORK=dir        where the songs and conversations go (default build-bench/lsp)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=${WORK:-$root/build-bench/lsp}
sizes=${SIZES:-10 50}

cd "$root"
cmake --preset bench >/dev/null
cmake --build --preset bench -j "${JOBS:-6}" >/dev/null

build=$root/build-bench
mkdir -p "$work"
cd "$work"

# conversation TEXT_FILE WHAT: the framed messages on standard output; WHAT is 0 for the
# opening alone, 1 for every request after it, 2 for one change of the whole text.
conversation() {
  perl -I"$root/bench" -Mlsp_frames -e '
    use strict;
    my ($path, $requests) = @ARGV;
    open(my $in, "<:raw", $path) or die "$path: $!";
    local $/;
    my $text = <$in>;
    my $whole = q({"start":{"line":0,"character":0},"end":{"line":99999999,"character":0}});
    my $doc = q({"uri":"file:///bench/song.upi"});
    frame(q({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}));
    frame(q({"jsonrpc":"2.0","method":"initialized","params":{}}));
    frame(q({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)
          . q({"uri":"file:///bench/song.upi","languageId":"vodiv","version":1,"text":")
          . escaped($text) . q("}}}));
    if ($requests == 2) {
      frame(q({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":)
            . q({"uri":"file:///bench/song.upi","version":2},"contentChanges":[{"text":")
            . escaped($text) . q("}]}}));
    }
    if ($requests == 1) {
      frame(qq({"jsonrpc":"2.0","id":2,"method":"textDocument/inlayHint","params":{"textDocument":$doc,"range":$whole}}));
      frame(qq({"jsonrpc":"2.0","id":3,"method":"textDocument/hover","params":{"textDocument":$doc,"position":{"line":1,"character":12}}}));
      frame(qq({"jsonrpc":"2.0","id":4,"method":"textDocument/codeAction","params":{"textDocument":$doc,"range":$whole,"context":{"diagnostics":[]}}}));
      frame(qq({"jsonrpc":"2.0","id":6,"method":"textDocument/semanticTokens/full","params":{"textDocument":$doc}}));
      frame(qq({"jsonrpc":"2.0","id":7,"method":"textDocument/documentSymbol","params":{"textDocument":$doc}}));
      frame(qq({"jsonrpc":"2.0","id":8,"method":"textDocument/foldingRange","params":{"textDocument":$doc}}));
    }
    frame(q({"jsonrpc":"2.0","id":5,"method":"shutdown"}));
    frame(q({"jsonrpc":"2.0","method":"exit"}));
  ' "$1" "$2"
}

# measure NAME TEXT_FILE WITH_REQUESTS: one line of the table.
measure() {
  conversation "$2" "$3" >conversation.bin
  local status=0
  "$build/bench/peak_rss" "$build/vodiv-lsp" <conversation.bin >answers.bin 2>peak.txt || status=$?
  if ((status != 0)); then
    echo "vodiv-lsp failed ($status) on $1:" >&2
    cat peak.txt >&2
    exit 1
  fi
  local size peak
  size=$(stat -c %s "$2")
  peak=$(awk '/^peak_rss_kib/ { print $2 }' peak.txt)
  awk -v name="$1" -v size="$size" -v peak="$peak" 'BEGIN {
    printf "%-34s %12d %12d %8.2f\n", name, size, peak * 1024, peak * 1024 / size }'
}

printf "%-34s %12s %12s %8s\n" "document, conversation" "bytes" "peak RSS" "ratio"
for mib in $sizes; do
  for style in plain dense; do
    option=()
    [ "$style" = plain ] || option=(--dense)
    "$build/bench/generate_song" "${option[@]}" "${mib}M" >song.upi
    iconv -f CP932 -t UTF-8 song.upi >song.txt
    measure "$mib MiB $style, opened" song.txt 0
    measure "$mib MiB $style, every request" song.txt 1
    measure "$mib MiB $style, changed once" song.txt 2
  done
done
