// Signature help in a construct's suffix and the quick fixes of 207, 208
// and 209, asked of the real vodiv-lsp; each fix is applied and the song
// converted by the real vodiv -S.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lsp_session.h"

namespace vodiv::testing {
namespace {

const std::string kUri = "file:///songs/song.upi";

// A bend after C96, a bend with an empty delay and continuous notes, then a
// delay too long, and one more construct after it.
const std::string kSong =
    "'A C96 {ce}4,10,5 c\n"
    "'A {cd}4,,3 {ceg}4\n"
    "'A {ce}4,40 d\n"
    "'A {ce}4,2\n";

json signature_at(LspSession& lsp, int line, int character) {
  const json reply =
      lsp.request("textDocument/signatureHelp",
                  json{{"textDocument", document(kUri)}, {"position", position(line, character)}});
  EXPECT_TRUE(reply.contains("result")) << reply.dump();
  return reply["result"];
}

TEST(SignatureHelp, NamesTheFieldUnderTheCursorAndItsRangeInItsPlace) {
  struct Case {
    int line;
    int character;
    std::string label;
    size_t active;
    std::string documentation;
  };
  const std::string bend = "{notes}length,delay,speed";
  const std::vector<Case> cases = {
      // C96: a quarter is 24 clocks; 200 units need two bend steps.
      {0, 11, bend, 0, "length in clocks 20–255: the delay is 10 and the speed 5; now 24 clocks"},
      {0, 12, bend, 0, "length in clocks 20–255: the delay is 10 and the speed 5; now 24 clocks"},
      {0, 13, bend, 1, "delay 1–14: the length is 24 clocks and the speed 5"},
      {0, 15, bend, 1, "delay 1–14: the length is 24 clocks and the speed 5"},
      {0, 17, bend, 2, "speed 1–7: the length is 24 clocks and the delay 10"},
      // An empty delay is 1; 100 units fit in one step.
      {1, 9, bend, 1, "delay 1–21: the length is 24 clocks and the speed 3"},
      {1, 18, "{notes}length", 0,
       "length in clocks 3–255: at least one clock for each of the 3 notes; now 24 clocks"},
      // The construct that fails is read with the settings in force too.
      {2, 10, bend, 1, "delay 1–22: the length is 24 clocks and the speed 1"},
  };
  LspSession lsp;
  const json reply = lsp.initialize();
  const json& provider = reply["result"]["capabilities"]["signatureHelpProvider"];
  EXPECT_EQ(provider["triggerCharacters"], json::array({"}", ","}));
  lsp.open(kUri, kSong);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.character));
    const json help = signature_at(lsp, c.line, c.character);
    ASSERT_TRUE(help.is_object()) << help.dump();
    ASSERT_EQ(help["signatures"].size(), 1U);
    const json& signature = help["signatures"][0];
    EXPECT_EQ(signature["label"], c.label);
    EXPECT_EQ(help["activeParameter"], c.active);
    ASSERT_LT(c.active, signature["parameters"].size());
    const json& parameter = signature["parameters"][c.active];
    EXPECT_EQ(parameter["documentation"], c.documentation);
    // Each parameter's label is a piece of the signature's.
    EXPECT_NE(c.label.find(parameter["label"].get<std::string>()), std::string::npos);
  }
  EXPECT_EQ(lsp.shut_down(), 0);
}

TEST(SignatureHelp, NoneOutsideASuffix) {
  LspSession lsp;
  lsp.initialize();
  lsp.open(kUri, kSong);
  const std::vector<std::pair<int, int>> outside = {
      {0, 2},   // the part header
      {0, 9},   // in the body
      {0, 10},  // before the '}'
      {0, 18},  // after the space that ends the suffix
      {1, 12},  // between two constructs, on the space
      {5, 0},   // past the text
  };
  for (const auto& [line, character] : outside) {
    SCOPED_TRACE(std::to_string(line) + ":" + std::to_string(character));
    EXPECT_TRUE(signature_at(lsp, line, character).is_null());
  }
  const json unknown = lsp.request(
      "textDocument/signatureHelp",
      json{{"textDocument", document("file:///other.upi")}, {"position", position(0, 11)}});
  EXPECT_TRUE(unknown["result"].is_null()) << unknown.dump();
}

TEST(SignatureHelp, SpeaksJapaneseForAJapaneseEditor) {
  LspSession lsp;
  lsp.initialize(json{{"locale", "ja"}});
  lsp.open(kUri, kSong);
  const json help = signature_at(lsp, 0, 13);
  ASSERT_TRUE(help.is_object()) << help.dump();
  EXPECT_EQ(help["signatures"][0]["parameters"][1]["documentation"],
            "delay 1〜14: 長さは 24 クロック、speed は 5");
}

// A place in the song: its line and character, from 0.
struct Cursor {
  int line;
  int character;
};

struct FixCase {
  const char* name;
  std::string song;
  int code;
  Cursor cursor;
  std::vector<std::pair<std::string, std::string>> fixes;  // title, the song fixed
};

json quick_fixes(LspSession& lsp, const Cursor& at, const json& diagnostics) {
  const json reply =
      lsp.request("textDocument/codeAction",
                  json{{"textDocument", document(kUri)},
                       {"range", range(static_cast<int>(at.line), static_cast<int>(at.character),
                                       static_cast<int>(at.line), static_cast<int>(at.character))},
                       {"context", {{"diagnostics", diagnostics}}}});
  json found = json::array();
  for (const json& action : reply["result"]) {
    if (action["kind"] == "quickfix") {
      found.push_back(action);
    }
  }
  return found;
}

// "'A C96 c", then enough lines to pass the state kept at every few
// thousandth line, then a line whose delay of 30 only fails with C96.
std::string song_with_c96_far_above(const std::string& last) {
  std::string song = "'A C96 c\n";
  for (int line = 0; line < 3000; ++line) {
    song += "'A c\n";
  }
  return song + last;
}

TEST(QuickFix, EachFixConvertsWithoutTheError) {
  const std::vector<FixCase> cases = {
      {"the line converted again from the state carried into it, far below its C",
       song_with_c96_far_above("'A {ce}4,30 d\n"),
       207,
       {3001, 5},
       {{"Set the delay to 22, the largest that fits",
         song_with_c96_far_above("'A {ce}4,22 d\n")}}},
      {"delay too long after C96",
       "'A C96 {ce}4,40 d\n",
       207,
       {0, 12},
       {{"Set the delay to 22, the largest that fits", "'A C96 {ce}4,22 d\n"}}},
      {"speed too slow",
       "c\n'A {ce}4,10,23 d\n",
       208,
       {1, 8},
       {{"Set the speed to 11, the largest that fits", "c\n'A {ce}4,10,11 d\n"}}},
      {"rate too large: a slower speed or a longer length",
       "'A {c>>c}4,1,4 d\n",
       209,
       {0, 5},
       {{"Set the speed to 3, the largest that fits", "'A {c>>c}4,1,3 d\n"},
        {"Set the length to #41, the shortest that fits", "'A {c>>c}#41,1,4 d\n"}}},
      {"rate too large: no speed is slow enough",
       "'A {c>>c}16 d\n",
       209,
       {0, 10},
       {{"Set the length to #11, the shortest that fits", "'A {c>>c}#11 d\n"}}},
      // e+ makes the bend a fourth, 957 units, which needs eight steps; seven
      // would do for e.
      {"by tone periods, under a key signature",
       "'D {+e} {ce}#5 d\n",
       209,
       {0, 12},
       {{"Set the length to #9, the shortest that fits", "'D {+e} {ce}#9 d\n"}}},
  };
  for (const FixCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(convert_with_vodiv(c.song).errors.find("Error " + std::to_string(c.code)),
              std::string::npos);
    LspSession lsp;
    lsp.initialize();
    lsp.open(kUri, c.song);
    const json published = lsp.notification("textDocument/publishDiagnostics");
    ASSERT_EQ(published["diagnostics"].size(), 1U) << published.dump();
    const json& diagnostic = published["diagnostics"][0];
    EXPECT_EQ(diagnostic["code"], c.code);
    const json fixes = quick_fixes(lsp, c.cursor, published["diagnostics"]);
    ASSERT_EQ(fixes.size(), c.fixes.size()) << fixes.dump();
    for (size_t idx = 0; idx < fixes.size(); ++idx) {
      const json& fix = fixes[idx];
      EXPECT_EQ(fix["title"], c.fixes[idx].first);
      EXPECT_EQ(fix["diagnostics"], json::array({diagnostic}));
      const json& edits = fix["edit"]["changes"][kUri];
      ASSERT_EQ(edits.size(), 1U);
      const std::string fixed = apply_edits(c.song, {edits[0]});
      EXPECT_EQ(fixed, c.fixes[idx].second);
      const Conversion conversion = convert_with_vodiv(fixed);
      EXPECT_EQ(conversion.status, 0) << conversion.errors;
      EXPECT_EQ(conversion.errors.find("Error"), std::string::npos) << conversion.errors;
    }
    EXPECT_EQ(lsp.shut_down(), 0);
  }
}

TEST(QuickFix, NoneWhenNoValueFitsOrAwayFromTheConstruct) {
  const std::vector<std::pair<std::string, Cursor>> cases = {
      // One clock leaves no room for any delay.
      {"'A {ce}#1 d\n", {0, 5}},
      // Two clocks and a delay of 1: one step of 201 is too large at any speed.
      {"'A {ce}#2,,2 d\n", {0, 5}},
      // A fault that has a fix, asked about away from its construct.
      {"'A {ce}4,40 d\n", {0, 13}},
  };
  for (const auto& [song, cursor] : cases) {
    SCOPED_TRACE(song);
    LspSession lsp;
    lsp.initialize();
    lsp.open(kUri, song);
    const json published = lsp.notification("textDocument/publishDiagnostics");
    ASSERT_EQ(published["diagnostics"].size(), 1U) << published.dump();
    EXPECT_EQ(quick_fixes(lsp, cursor, published["diagnostics"]), json::array());
    EXPECT_EQ(lsp.shut_down(), 0);
  }
}

TEST(QuickFix, AnnouncedBesideTheRewrite) {
  LspSession lsp;
  const json reply = lsp.initialize();
  EXPECT_EQ(reply["result"]["capabilities"]["codeActionProvider"]["codeActionKinds"],
            json::array({"quickfix", "refactor.rewrite"}));
}

}  // namespace
}  // namespace vodiv::testing
