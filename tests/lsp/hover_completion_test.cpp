// The hover at every note and command, and the snippets after '{', through
// the real vodiv-lsp; the snippets are then converted by the real vodiv.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "lsp_session.h"

namespace vodiv::testing {
namespace {

const std::string kUri = "file:///songs/song.upi";

// Returns the hover's Markdown. A reply without a hover is recorded as a failure and gives an
// empty text, so the test goes on with its other checks.
std::string hover_text(LspSession& lsp, int line, int character) {
  const json reply = hover_at(lsp, kUri, line, character);
  if (!reply["result"].is_object()) {
    ADD_FAILURE() << "no hover at " << line << ":" << character << ": " << reply.dump();
    return "";
  }
  return reply["result"]["contents"].value("value", "");
}

// ----- The state in force

TEST(StateHover, TheLengthCommandAfterAWholeNoteCommand) {
  LspSession lsp;
  lsp.initialize();
  lsp.open(kUri, "'A C96 l8 c\n");
  // Character 8 is the digit of l8; the range that comes back covers the whole command, 7 to 9.
  // With 96 clocks to the whole note, l8 is 96 / 8 = 12.
  const json reply = hover_at(lsp, kUri, 0, 8);
  EXPECT_EQ(reply["result"]["range"], range(0, 7, 0, 9));
  EXPECT_EQ(reply["result"]["contents"]["kind"], "markdown");
  EXPECT_EQ(reply["result"]["contents"]["value"],
            "**State at `l8`**\n"
            "\n"
            "- Whole note: 96 clocks (set by C)\n"
            "- Default length: 12 clocks (`l8`)\n"
            "- Key signature: none\n"
            "- Bend: by semitones (part `'A`)\n");
}

TEST(StateHover, ANoteAfterAKeySignatureInAPartThatBendsByTonePeriods) {
  LspSession lsp;
  lsp.initialize();
  lsp.open(kUri, "'A {+fc} l4.\n'D {-b} o4 c\n");
  // Settings carry over from line to line and from part to part, so the l4. of 'A holds in 'D: 32
  // clocks and half as many again make 48. The bend is the exception here, as it follows the part
  // of the line. The signature's notes are listed as cf although the song has fc.
  const json reply = hover_at(lsp, kUri, 1, 11);
  EXPECT_EQ(reply["result"]["range"], range(1, 11, 1, 12));
  EXPECT_EQ(reply["result"]["contents"]["value"],
            "**State at `c`**\n"
            "\n"
            "- Whole note: 128 clocks (the initial count)\n"
            "- Default length: 48 clocks (`l4.`)\n"
            "- Key signature: `{+cf}` `{-b}`\n"
            "- Bend: by tone periods (part `'D`)\n");
  // Before any l, the length is the initial one.
  EXPECT_TRUE(hover_text(lsp, 0, 4).find("- Default length: 32 clocks (the initial length)\n") !=
              std::string::npos);
}

TEST(StateHover, InTheEditorsLanguage) {
  LspSession lsp;
  lsp.initialize(json{{"locale", "ja"}});
  // $60 is hexadecimal for 96, so l8 is 12 clocks again.
  lsp.open(kUri, "'E C$60 {+g} l8 a\n");
  EXPECT_EQ(hover_text(lsp, 0, 16),
            "**`a` の位置の状態**\n"
            "\n"
            "- 全音符: 96 クロック (C で設定)\n"
            "- 既定の音長: 12 クロック (`l8`)\n"
            "- 調号: `{+g}`\n"
            "- ベンド: 周期単位 (`'E` パート)\n");
}

TEST(StateHover, NothingOutsideAPartsMml) {
  LspSession lsp;
  lsp.initialize();
  lsp.open(kUri,
           "l8 c d\n"
           "'A c ;l4 d; e\n"
           "'A c '\"text\n"
           "l8\" f\n"
           "'A  g\n");
  const std::vector<json> places = {
      position(0, 0),  // no part header
      position(1, 0),  // the header
      position(1, 6),  // a comment
      position(2, 8),  // a string
      position(3, 0),  // the same string on the next line
      position(3, 4),  // after it, outside any part
      position(4, 3),  // a blank
      position(4, 6),  // past the line's end
      position(9, 0),  // past the text's end
  };
  for (const json& at : places) {
    const json reply =
        lsp.request("textDocument/hover", json{{"textDocument", document(kUri)}, {"position", at}});
    // The reply must hold a result that is null. An error reply has no result, and contains keeps
    // that from passing or from reading a key that is not there.
    EXPECT_TRUE(reply.contains("result") && reply["result"].is_null()) << at.dump() << reply.dump();
  }
  // A part's MML goes on after a comment.
  EXPECT_EQ(hover_text(lsp, 1, 12).rfind("**State at `e`**", 0), 0U);
}

// Errors on lines 1, 3 and 5: each line keeps what it set before its
// error, and the rest of it is left.
const std::string kFaultySong =
    "'A l8 {+f} C300 l16\n"
    "'A c {ce}4\n"
    "'A l4 l$zz l2\n"
    "'B d {ce}\n"
    "'A {c\n"
    "'A e\n";

TEST(StateHover, LinesBetweenErrorsKeepWhatTheLinesBeforeSet) {
  LspSession lsp;
  lsp.initialize();
  lsp.open(kUri, kFaultySong);
  // The l8 before the failing C300 holds, at 128 / 8 = 16 clocks; the l16 after it was not read,
  // or this would be 8.
  const std::string c = hover_text(lsp, 1, 3);
  EXPECT_TRUE(c.find("- Default length: 16 clocks (`l8`)\n") != std::string::npos) << c;
  EXPECT_TRUE(c.find("- Key signature: `{+f}`\n") != std::string::npos) << c;
  // The l4 of the line above holds, and the l2 behind its faulty l$zz does not, which would give
  // 64.
  const std::string d = hover_text(lsp, 3, 3);
  EXPECT_TRUE(d.find("- Default length: 32 clocks (`l4`)\n") != std::string::npos) << d;
  const std::string e = hover_text(lsp, 5, 3);
  EXPECT_TRUE(e.find("- Default length: 32 clocks (`l4`)\n") != std::string::npos) << e;

  // The failing command shows the state before it; after it the line is
  // not read.
  const json failing = hover_at(lsp, kUri, 0, 12);
  EXPECT_EQ(failing["result"]["range"], range(0, 11, 0, 15));
  const std::string failing_text = failing["result"]["contents"].value("value", "");
  EXPECT_EQ(failing_text.rfind("**State at `C300`**", 0), 0U) << failing_text;
  EXPECT_TRUE(failing_text.find("This raises an error, so the state is the one before it.") !=
              std::string::npos)
      << failing_text;
  // Both positions lie on a command behind the error of their line: the l16 after C300 and the l2
  // after l$zz.
  EXPECT_TRUE(hover_at(lsp, kUri, 0, 17)["result"].is_null());
  EXPECT_TRUE(hover_at(lsp, kUri, 2, 12)["result"].is_null());
}

TEST(StateHover, AConstructBetweenErrorsShowsItsExpansionAsOnAnyLine) {
  LspSession lsp;
  lsp.initialize();
  lsp.open(kUri, kFaultySong);
  const json after_errors = hover_at(lsp, kUri, 3, 6);
  // Brings about the same settings at the construct without any error: l4 and a sharp f. The
  // construct has no length of its own, so it takes the 32 clocks of l4, which gives 200 / 31 + 1
  // = 7.
  lsp.open("file:///songs/clean.upi", "'A l8 {+f}\n'A l4\n'B d {ce}\n");
  const json clean = lsp.request(
      "textDocument/hover",
      json{{"textDocument", document("file:///songs/clean.upi")}, {"position", position(2, 6)}});
  ASSERT_TRUE(clean["result"].is_object()) << clean.dump();
  // Only the contents can be equal, as the construct stands one line lower in the faulty song.
  EXPECT_EQ(after_errors["result"]["contents"], clean["result"]["contents"]);
  EXPECT_EQ(after_errors["result"]["range"], range(3, 5, 3, 9));
  EXPECT_EQ(clean["result"]["range"], range(2, 5, 2, 9));
  EXPECT_EQ(clean["result"]["contents"]["value"].get<std::string>().rfind(
                "`{ce}` → `c_e1,1,7`\n\n**Pitch bend** from `c` to `e`", 0),
            0U);
}

TEST(StateHover, FindsTheCharacterInEitherEncoding) {
  // An emoji takes two UTF-16 units and four UTF-8 bytes, a kanji one
  // unit and three bytes; a carriage return alone ends the editor's line
  // but not the tool's.
  const std::string song = ";😀日\r\n'A l8 😀日c\rd {+f} e\r\n";
  struct Case {
    std::string encoding;
    json position;
    std::string what;
    json range;
  };
  // A position inside a character counts as the whole of it: unit 7 is the emoji's second half and
  // gives 6 to 8, byte 11 is inside the kanji and gives 10 to 13. The emoji is shown as U+FFFD,
  // written here as its three bytes. The lines numbered 2 follow the lone carriage return and
  // still belong to part 'A.
  const std::vector<Case> cases = {
      {"utf-16", position(1, 9), "c", range(1, 9, 1, 10)},
      {"utf-16", position(1, 7), "\xEF\xBF\xBD", range(1, 6, 1, 8)},
      {"utf-16", position(1, 8), "日", range(1, 8, 1, 9)},
      {"utf-16", position(2, 0), "d", range(2, 0, 2, 1)},
      {"utf-16", position(2, 3), "{+f}", range(2, 2, 2, 6)},
      {"utf-8", position(1, 13), "c", range(1, 13, 1, 14)},
      {"utf-8", position(1, 11), "日", range(1, 10, 1, 13)},
      {"utf-8", position(2, 7), "e", range(2, 7, 2, 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding + " " + c.position.dump());
    // The encoding is agreed on once, when a session is initialized, so each case needs a session
    // of its own.
    LspSession lsp;
    lsp.initialize(
        json{{"capabilities", {{"general", {{"positionEncodings", json::array({c.encoding})}}}}}});
    lsp.open(kUri, song);
    const json reply = lsp.request(
        "textDocument/hover", json{{"textDocument", document(kUri)}, {"position", c.position}});
    EXPECT_EQ(reply["result"]["range"], c.range) << reply.dump();
    EXPECT_EQ(
        reply["result"]["contents"].value("value", "").rfind("**State at `" + c.what + "`**", 0),
        0U)
        << reply.dump();
  }
}

TEST(StateHover, FarIntoALongSong) {
  // Far more lines than one walk covers: what the first lines set, and
  // what a line in the middle changed, hold at the end.
  std::string song = "'A C96 {+f}\n";
  for (int line = 1; line < 20000; ++line) {
    song += line == 9000 ? "'D l#40 c\n" : "'A c d e f g\n";
  }
  LspSession lsp;
  lsp.initialize();
  lsp.open(kUri, song);
  // The line just before the change. The initial length stays at 32 clocks even though C96 would
  // make a quarter note 24.
  const std::string early = hover_text(lsp, 8999, 3);
  EXPECT_TRUE(early.find("- Default length: 32 clocks (the initial length)\n") != std::string::npos)
      << early;
  // The l#40 set in 'D also holds in 'A, and the C96 and {+f} of the first line are still in force
  // 19999 lines on.
  EXPECT_EQ(hover_text(lsp, 19999, 11),
            "**State at `g`**\n"
            "\n"
            "- Whole note: 96 clocks (set by C)\n"
            "- Default length: 40 clocks (`l#40`)\n"
            "- Key signature: `{+f}`\n"
            "- Bend: by semitones (part `'A`)\n");
}

// ----- Completion after '{'

json completion_at(LspSession& lsp, int line, int character) {
  // The character is the cursor's place, so to complete after a brace it is one more than the
  // brace's own column.
  return lsp.request("textDocument/completion", json{{"textDocument", document(kUri)},
                                                     {"position", position(line, character)}});
}

TEST(BraceCompletion, OffersBothFormsAsSnippetsInAPart) {
  LspSession lsp;
  const json reply = lsp.initialize();
  EXPECT_EQ(reply["result"]["capabilities"]["completionProvider"]["triggerCharacters"],
            json::array({"{"}));
  lsp.open(kUri, "'A c {\n");
  const json items = completion_at(lsp, 0, 6)["result"];
  ASSERT_EQ(items.size(), 2U) << items.dump();
  const json& bend = items[0];
  // In the protocol, kind 15 is a snippet and text format 2 means that the placeholders in the new
  // text are to be filled in by the client.
  EXPECT_EQ(bend["label"], "{ce}4,1,1");
  EXPECT_EQ(bend["kind"], 15);
  EXPECT_EQ(bend["insertTextFormat"], 2);
  EXPECT_EQ(bend["detail"], "Pitch bend: two notes, length, delay, speed");
  EXPECT_EQ(bend["documentation"]["kind"], "markdown");
  // The edit replaces the brace already typed, from 5 to 6, because the new text brings its own;
  // an insertion at the cursor would leave two.
  EXPECT_EQ(bend["textEdit"], json({{"range", range(0, 5, 0, 6)},
                                    {"newText", "{${1:c}${2:e}}${3:4},${4:1},${5:1}"}}));
  const json& continuous = items[1];
  EXPECT_EQ(continuous["label"], "{ceg}4");
  EXPECT_EQ(continuous["detail"], "Continuous notes: three or more notes, length");
  EXPECT_EQ(continuous["textEdit"]["newText"], "{${1:ceg}}${2:4}");
  // Clients order the list by sortText, so this keeps the bend first on the screen as well as in
  // the reply.
  EXPECT_LT(bend["sortText"].get<std::string>(), continuous["sortText"].get<std::string>());
}

TEST(BraceCompletion, TakesInTheBraceAnEditorClosedAndSpeaksJapanese) {
  LspSession lsp;
  lsp.initialize(json{{"locale", "ja-JP"}});
  lsp.open(kUri, "'A c {} d\n");
  const json items = completion_at(lsp, 0, 6)["result"];
  ASSERT_EQ(items.size(), 2U) << items.dump();
  // The closing brace at 6 is replaced along with the opening one, as the snippet holds both.
  EXPECT_EQ(items[0]["textEdit"]["range"], range(0, 5, 0, 7));
  EXPECT_EQ(items[0]["detail"], "ピッチベンド: 2 音、音長、ディレイ、スピード");
  EXPECT_EQ(items[1]["detail"], "連続音符: 3 音以上、音長");
}

TEST(BraceCompletion, NothingOutsideAPartsMml) {
  LspSession lsp;
  lsp.initialize();
  lsp.open(kUri, "{\n'A ;{\n'A '\"{\"\n'A c d\n'A {+\n");
  // In order: a brace with no part, in a comment, in a string, then a place with no brace before
  // it, a brace that already begins a key signature, and the start of a line.
  const std::vector<json> places = {position(0, 1), position(1, 5), position(2, 6),
                                    position(3, 4), position(4, 4), position(3, 0)};
  for (const json& at : places) {
    const json reply = lsp.request("textDocument/completion",
                                   json{{"textDocument", document(kUri)}, {"position", at}});
    // Nothing to offer is an empty list, not null.
    EXPECT_EQ(reply["result"], json::array()) << at.dump();
  }
}

// The snippet as a client inserts it when each placeholder keeps its
// default.
std::string with_defaults(const std::string& snippet) {
  // Turns each placeholder such as ${3:4} into its default, here 4. The default ends at the first
  // closing brace, so this suits placeholders that hold no brace themselves; the braces of the
  // construct stay, and the bend becomes {ce}4,1,1.
  return std::regex_replace(snippet, std::regex(R"(\$\{\d+:([^}]*)\})"), "$1");
}

TEST(BraceCompletion, EachSnippetWithItsDefaultsConvertsWithVodiv) {
  const std::string before = "'A C96 l8 c {";
  const std::string after = " d\n";
  LspSession lsp;
  lsp.initialize();
  lsp.open(kUri, before + after);
  // The size of the text before the cursor is its column, since that text is one line of ASCII.
  const json items = completion_at(lsp, 0, static_cast<int>(before.size()))["result"];
  ASSERT_EQ(items.size(), 2U) << items.dump();
  // With C96 the length 4 is 24 clocks. The bend has 200 units over 23 steps, so its rate is 200 /
  // 23 + 1 = 9; three notes get 24 / 3 = 8 clocks each.
  const std::vector<std::string> expansions = {"c4_e1,1,9", "c#8e#8g#8"};
  for (size_t idx = 0; idx < items.size(); ++idx) {
    const json& edit = items[idx]["textEdit"];
    SCOPED_TRACE(edit.dump());
    const auto start = edit["range"]["start"]["character"].get<size_t>();
    const auto end = edit["range"]["end"]["character"].get<size_t>();
    // Each snippet goes into a fresh copy, so the first edit does not shift the place of the
    // second.
    std::string text = before + after;
    text.replace(start, end - start, with_defaults(edit["newText"].get<std::string>()));
    const Conversion conversion = convert_with_vodiv(text);
    EXPECT_EQ(conversion.status, 0);
    EXPECT_EQ(conversion.errors, "");
    // The rest of the line comes through as it was, and its line feed is written as a carriage
    // return and line feed.
    EXPECT_EQ(conversion.intermediate, "'A C96 l8 c " + expansions[idx] + " d\r\n");
  }
}

}  // namespace
}  // namespace vodiv::testing
