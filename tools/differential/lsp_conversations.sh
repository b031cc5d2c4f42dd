#!/usr/bin/env bash
# Runs two vodiv-lsp binaries on the same recorded conversations and
# compares, byte for byte, what each writes to standard output and standard
# error, and its exit code.
#
#   tools/differential/lsp_conversations.sh OLD_LSP NEW_LSP
#
# The songs: the demo, a song with errors on several lines (with CR LF, a
# lone carriage return, Japanese text, a character Shift_JIS lacks and a
# Ctrl-Z), and songs from bench/generate_song (plain, dense, with warnings
# and with errors) of a few KiB to a few MiB. Each is opened in a session
# in UTF-16 positions and one in UTF-8 with a Japanese locale, and asked for
# everything the server answers: hovers, signature help and completion at
# every character of a sample of lines, the inlay hints, the code actions,
# the tokens, the outline and the folding over the whole song, and again
# after a change; then the message faults (no JSON, unknown method, bad
# parameters, too deep, before initialize).
#
# It prints "N conversations, M differences" and exits with 1 when there
# is any difference.
#
# Settings, from the environment:
#   KEEP=1     keep the work directory (it is printed)
#   CXX=c++    compiler for generate_song
#   LARGE=1    also songs of 4 and 8 MiB
set -euo pipefail

# shellcheck source=tools/differential/setup.sh
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh" \
  "tools/differential/lsp_conversations.sh OLD_LSP NEW_LSP" "$@"

# The song with errors on several lines, in Shift_JIS: 207, 208, 209, a bad
# brace, a whole note of 0, a length that does not convert, and text a
# hover or a fix must place after CR LF, a lone CR and two-byte characters.
printf '%b' \
  "; errors on several lines ;\r\n" \
  "'\" Title \"\r\n" \
  "'A C96 l8 {ce}4,100,5 cdef\r\n" \
  "'A {ce}4,1,200 {ceg}4 c\r" \
  "'B {c>c}2,16,2 {ce}32,1,1 \x83\x65\x83\x58\x83\x67 {ce}4,10,5\r\n" \
  "'D {ceg}#1 {c-e}4,,3 l0 c\n" \
  "'A C0 {ce}4 l16. {cdefgab}#48\n" \
  "'B {+f} {fg}4,30,9 ;\x8e\x77\x92\xe8;\n" \
  "'A {c\n" \
  "'A {ce}4,1,1 {ceg}4,2 r4\n" \
  "\x1a'A {ce}4,100,5 past the end\n" >"$work/errors.upi"

songs=()
add_song() { # name generate_song arguments...
  local name=$1
  shift
  "$generate" "$@" >"$work/$name.upi"
  songs+=("$name")
}
cp "$root/examples/demo.upi" "$work/demo.upi"
songs+=(demo errors)
add_song plain-4K 4K 40 1
add_song dense-30K --dense 30K 75 2
add_song warnings-100K --diagnostics 100K 40 3
add_song error-207 --error=207@50 20K 40 4
add_song error-209 --error=209 20K 75 5
add_song long-lines --dense 200K 20K 6
add_song plain-3M 3M 40 7
add_song dense-2M --dense 2M 75 8
add_song warnings-2M --diagnostics 2M 60 9
if [[ -n ${LARGE:-} ]]; then
  add_song plain-8M 8M 40 10
  add_song dense-4M --dense 4M 75 11
fi

# conversation TEXT_FILE UTF8: the framed messages on standard output.
conversation() {
  perl -I"$root/bench" -Mlsp_frames -e '
    use strict;
    use Encode qw(decode);
    my ($path, $utf8) = @ARGV;
    open(my $in, "<:raw", $path) or die "$path: $!";
    local $/;
    my $text = <$in>;
    my $id = 10;
    sub ask {
      my ($method, $params) = @_;
      $id++;
      frame(qq({"jsonrpc":"2.0","id":$id,"method":"$method","params":$params}));
    }
    my $uri = "file:///songs/song.upi";
    my $doc = qq({"uri":"$uri"});
    my $whole = q({"start":{"line":0,"character":0},"end":{"line":99999999,"character":0}});
    # Before initialize, then the session.
    ask("textDocument/hover", qq({"textDocument":$doc,"position":{"line":0,"character":0}}));
    my $init = $utf8
      ? q({"locale":"ja","capabilities":{"general":{"positionEncodings":["utf-8","utf-16"]}}})
      : q({"capabilities":{}});
    ask("initialize", $init);
    frame(q({"jsonrpc":"2.0","method":"initialized","params":{}}));
    frame(qq({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)
          . qq({"uri":"$uri","languageId":"vodiv","version":1,"text":") . escaped($text) . q("}}}));
    # The editor lines, split as the server splits them: a line feed, a
    # carriage return before one, or a lone carriage return.
    my @lines = split(/\r\n|\n|\r/, decode("UTF-8", $text), -1);
    my $step = @lines > 200 ? int(@lines / 37) : 1;
    my $requests = sub {
      for (my $line = 0; $line < @lines; $line += $step) {
        my $chars = $lines[$line];
        my $units = $utf8 ? length(Encode::encode("UTF-8", $chars))
                          : length($chars) + (() = $chars =~ /[\x{10000}-\x{10FFFF}]/g);
        $units = 120 if $units > 120;
        for my $character (0 .. $units + 1) {
          my $at = qq({"textDocument":$doc,"position":{"line":$line,"character":$character}});
          ask("textDocument/hover", $at);
          ask("textDocument/signatureHelp", $at);
          ask("textDocument/completion", $at);
        }
        my $range = qq({"start":{"line":$line,"character":0},"end":{"line":$line,"character":$units}});
        ask("textDocument/codeAction", qq({"textDocument":$doc,"range":$range,"context":{"diagnostics":[]}}));
        ask("textDocument/inlayHint", qq({"textDocument":$doc,"range":$range}));
      }
      ask("textDocument/inlayHint", qq({"textDocument":$doc,"range":$whole}));
      ask("textDocument/codeAction", qq({"textDocument":$doc,"range":$whole,"context":{"diagnostics":[]}}));
      ask("textDocument/semanticTokens/full", qq({"textDocument":$doc}));
      ask("textDocument/documentSymbol", qq({"textDocument":$doc}));
      ask("textDocument/foldingRange", qq({"textDocument":$doc}));
    };
    $requests->();
    # A change: a line inserted at the top, then the same requests.
    frame(qq({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":)
          . qq({"uri":"$uri","version":2},"contentChanges":[{"text":")
          . escaped("\x27A {ce}4,1,1 {cdg}4\n" . $text) . q("}]}}));
    unshift(@lines, "\x27A {ce}4,1,1 {cdg}4");
    $requests->();
    # Edits as ranges, each taken back later: a string opened at the top,
    # an error and a line break in the middle; after each, what reads the
    # whole song.
    my $mid = int(@lines / 2);
    my $version = 2;
    my $edit = sub {
      my ($from, $to, $new) = @_;
      $version++;
      frame(qq({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":)
            . qq({"uri":"$uri","version":$version},"contentChanges":[{"range":{"start":$from,"end":$to},"text":")
            . escaped($new) . q("}]}}));
      ask("textDocument/semanticTokens/full", qq({"textDocument":$doc}));
      ask("textDocument/inlayHint", qq({"textDocument":$doc,"range":$whole}));
      ask("textDocument/documentSymbol", qq({"textDocument":$doc}));
      ask("textDocument/hover", qq({"textDocument":$doc,"position":{"line":$mid,"character":2}}));
    };
    my $at = sub { my ($line, $character) = @_; qq({"line":$line,"character":$character}) };
    $edit->($at->(1, 0), $at->(1, 0), "\x27\"\n");
    $edit->($at->(1, 0), $at->(2, 0), "");
    $edit->($at->($mid, 0), $at->($mid, 0), "{ce}4,300 ");
    $edit->($at->($mid, 3), $at->($mid, 3), "\r\n");
    $edit->($at->($mid, 3), $at->($mid + 1, 0), "");
    $edit->($at->($mid, 0), $at->($mid, 10), "");
    # The faults.
    frame(q({"jsonrpc":"2.0","id":3,"method":"textDocument/hover","params":{"textDocument":{}}}));
    frame(q({"jsonrpc":"2.0","id":4,"method":"no/such/method"}));
    frame(q({"jsonrpc":"2.0","id":5,"method":"textDocument/hover","params":{"position":{"line":-1,"character":0},"textDocument":{"uri":"x"}}}));
    frame(q({"jsonrpc":"2.0","id":"six","method":"textDocument/completion","params":{"textDocument":{"uri":"file:///none"},"position":{"line":0,"character":1}}}));
    frame(q({not json));
    frame(q({"jsonrpc":"2.0","id":7,"method":"x","params":) . ("[" x 70) . ("]" x 70) . q(}));
    frame(q([1,2]));
    frame(q({"jsonrpc":"2.0","id":[1],"method":"shutdown"}));
    frame(q({"jsonrpc":"2.0","id":8,"result":null}));
    frame(qq({"jsonrpc":"2.0","method":"textDocument/didClose","params":{"textDocument":$doc}}));
    ask("textDocument/hover", qq({"textDocument":$doc,"position":{"line":0,"character":0}}));
    ask("initialize", q({}));
    ask("shutdown", q(null));
    ask("textDocument/hover", qq({"textDocument":$doc,"position":{"line":0,"character":0}}));
    frame(q({"jsonrpc":"2.0","method":"exit"}));
  ' "$1" "$2"
}

count=0
differences=0
for song in "${songs[@]}"; do
  iconv -f CP932 -t UTF-8 -c "$work/$song.upi" >"$work/$song.txt" || true
  if [[ $song == errors ]]; then
    # A character beyond the first plane, which Shift_JIS lacks.
    sed -i "3a 'A {ce}4 \xF0\x9F\x8E\xB5 {ceg}4,1 c\xC3\xA9" "$work/$song.txt"
  fi
  for utf8 in 0 1; do
    count=$((count + 1))
    conversation "$work/$song.txt" "$utf8" >"$work/$song-$utf8.in"
    for side in old new; do
      binary=$old
      [[ $side == new ]] && binary=$new
      status=0
      LC_ALL=C "$binary" <"$work/$song-$utf8.in" >"$work/$song-$utf8.$side.out" \
        2>"$work/$song-$utf8.$side.err" || status=$?
      echo "$status" >"$work/$song-$utf8.$side.status"
    done
    for part in out err status; do
      if ! cmp -s "$work/$song-$utf8.old.$part" "$work/$song-$utf8.new.$part"; then
        differences=$((differences + 1))
        echo "differs: $song, utf8=$utf8, $part ($(stat -c %s "$work/$song-$utf8.old.$part") and" \
          "$(stat -c %s "$work/$song-$utf8.new.$part") bytes)"
        cmp "$work/$song-$utf8.old.$part" "$work/$song-$utf8.new.$part" | head -1 || true
        break
      fi
    done
  done
done
echo "$count conversations, $differences differences"
((differences == 0))
