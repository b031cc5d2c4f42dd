// A real client: Neovim, headless, opens a song with an error, attaches
// vodiv-lsp and reports what it shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "lsp_session.h"

namespace vodiv::testing {
namespace {

namespace fs = std::filesystem;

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
  std::string pattern = (fs::temp_directory_path() / "vodiv-lsp-nvim-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const fs::path song = dir / "song.upi";
  {
    std::ofstream out(song, std::ios::binary);
    out << kSong;
  }
  {
    std::ofstream out(dir / "second.upi", std::ios::binary);
    out << "'A {ce}4\n";
  }
  const fs::path result = dir / "result.json";
  // In the editor's UTF-8 line "'A l8 ;" is 7 bytes, "ピッチ" 9, "; " 2:
  // the construct begins at byte 18 and the delay 300 of the next at 35.
  std::vector<std::string> environment = {
      "HOME=" + dir.string(),
      "XDG_CONFIG_HOME=" + (dir / "config").string(),
      "XDG_DATA_HOME=" + (dir / "data").string(),
      "XDG_STATE_HOME=" + (dir / "state").string(),
      "XDG_CACHE_HOME=" + (dir / "cache").string(),
      "PATH=" + fs::path(VODIV_LSP_BINARY).parent_path().string() + ":/usr/bin:/bin",
      "LC_ALL=C.UTF-8",
      "VODIV_LSP=" VODIV_LSP_BINARY,
      "VODIV_SONG=" + song.string(),
      "VODIV_SECOND_SONG=" + (dir / "second.upi").string(),
      "VODIV_RESULT=" + result.string(),
      "VODIV_HOVER_COLUMN=18",
  };
  if (!GetParam().config.empty()) {
    environment.push_back("VODIV_CONFIG=" + GetParam().config);
  }
  {
    ChildProcess nvim({NVIM_PROGRAM, "--headless", "-u", "NONE", "-i", "NONE", "-n", "-c",
                       "luafile " VODIV_NEOVIM_CLIENT},
                      environment, (dir / "nvim-stderr.txt").string());
    ASSERT_TRUE(nvim.started());
    nvim.close_input();
    // Neovim's own waits give up after a minute each, and then it quits.
    EXPECT_EQ(nvim.wait_exit(std::chrono::minutes(5)), 0)
        << "waited five minutes for Neovim to quit";
  }
  ASSERT_TRUE(fs::exists(result)) << read_text_file(dir / "nvim-stderr.txt");
  const json seen = json::parse(read_text_file(result));
  EXPECT_FALSE(seen.contains("error")) << seen.dump();
  EXPECT_EQ(seen["gave_up"], json::array()) << "Neovim waited a minute in vain for these";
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
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

INSTANTIATE_TEST_SUITE_P(
    Attached, Neovim,
    ::testing::Values(Attachment{"ByStartClient", ""},
                      Attachment{"ByTheShippedConfiguration", VODIV_EDITORS "/neovim/vodiv.lua"}),
    [](const ::testing::TestParamInfo<Attachment>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vodiv::testing
