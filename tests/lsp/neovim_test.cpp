// A real client: Neovim, headless, opens a song with an error, attaches
// vodiv-lsp and reports what it shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "neovim_run.h"

namespace vodiv::testing {
namespace {

// In Shift_JIS: "; 日本語のコメント", then "'A l8 ;ピッチ; {ce}4,10,5 {ce}4,300 c",
// then lines that are checked after it, two with errors of their own.
const std::string kSong =
    "; \x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x52\x83\x81\x83\x93\x83\x67\n"
    "'A l8 ;\x83\x73\x83\x62\x83\x60; {ce}4,10,5 {ce}4,300 c\n"
    "'A {ceg}4\n"
    "'A {c}\n"
    "'A {ce}4\n"
    "'A l#256\n";

struct Attachment {
  const char* name;
  std::string config;  // empty: the test attaches the server itself
};

class Neovim : public ::testing::TestWithParam<Attachment> {};

TEST_P(Neovim, ShowsTheDiagnosticUnderItsCharacterAndTheHoverOfAConstruct) {
  const NeovimFolder folder;
  ASSERT_FALSE(folder.path().empty());
  // In the editor's UTF-8 line "'A l8 ;" is 7 bytes, "ピッチ" 9, "; " 2:
  // the construct begins at byte 18 and the delay 300 of the next at 35.
  std::vector<std::string> settings = {
      "VODIV_SONG=" + folder.song("song.upi", kSong).string(),
      "VODIV_SECOND_SONG=" + folder.song("second.upi", "'A {ce}4\n").string(),
      "VODIV_HOVER_COLUMN=18",
  };
  if (!GetParam().config.empty()) {
    settings.push_back("VODIV_CONFIG=" + GetParam().config);
  }
  const json seen = run_neovim(folder, VODIV_NEOVIM_CLIENT, settings);
  EXPECT_EQ(seen["attached"], true);
  if (!GetParam().config.empty()) {
    EXPECT_EQ(seen["filetype"], "vodiv");
    EXPECT_EQ(seen["fileencoding"], "cp932");
    // Two reloads and a second song of the folder: still one server.
    EXPECT_EQ(seen["clients"], 1) << seen.dump();
    EXPECT_EQ(seen["servers"], 1) << seen.dump();
  }
  EXPECT_EQ(seen["line"], "'A l8 ;ピッチ; {ce}4,10,5 {ce}4,300 c");
  EXPECT_EQ(seen["got_diagnostics"], true);
  ASSERT_EQ(seen["diagnostics"].size(), 3U) << seen.dump();
  // Every line's error, in the order of the song.
  json later = json::array();
  for (size_t index = 1; index < 3; ++index) {
    const json& d = seen["diagnostics"][index];
    later.push_back(json::array({d["lnum"], d["col"], d["code"]}));
  }
  EXPECT_EQ(later, json::parse("[[3, 6, 201], [5, 3, 203]]")) << seen.dump();
  const json& diagnostic = seen["diagnostics"][0];
  EXPECT_EQ(diagnostic["lnum"], 1);
  EXPECT_EQ(diagnostic["col"], 35);
  EXPECT_EQ(diagnostic["end_col"], 38);
  EXPECT_EQ(diagnostic["code"], 205);
  EXPECT_EQ(diagnostic["severity"], 1);
  EXPECT_EQ(diagnostic["source"], "vodiv");
  // Neovim speaks UTF-16 to the server: 7 + 3 + 2 characters.
  EXPECT_EQ(seen["hover_position"], position(1, 12));
  const std::string hover = seen.value("hover", "");
  EXPECT_NE(hover.find("`{ce}4,10,5` → `c4_e10,5,51`"), std::string::npos) << seen.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Attached, Neovim,
    ::testing::Values(Attachment{"ByStartClient", ""},
                      Attachment{"ByTheShippedConfiguration", VODIV_EDITORS "/neovim/vodiv.lua"}),
    [](const ::testing::TestParamInfo<Attachment>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vodiv::testing
