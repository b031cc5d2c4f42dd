// A real client: Neovim, headless, shows the outline of a song, each part
// of it, through vim.lsp.buf.document_symbol.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "lsp_session.h"

namespace vodiv::testing {
namespace {

namespace fs = std::filesystem;

// In Shift_JIS: a comment "; 曲", a title string, then two lines of part
// A, one of B and two of A.
const std::string kSong =
    "; \x8B\xC8\n"
    "'\" Song \"\n"
    "'A l8 {ce}4 c\n"
    "'A e\n"
    "'B {ceg}4\n"
    "'A d\n"
    "'A f\n";

TEST(NeovimOutline, DocumentSymbolListsTheTopBlocksAndEachPart) {
  std::string pattern = (fs::temp_directory_path() / "vodiv-lsp-nvim-outline-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const fs::path song = dir / "song.upi";
  {
    std::ofstream out(song, std::ios::binary);
    out << kSong;
  }
  const fs::path result = dir / "result.json";
  const std::vector<std::string> environment = {
      "HOME=" + dir.string(),
      "XDG_CONFIG_HOME=" + (dir / "config").string(),
      "XDG_DATA_HOME=" + (dir / "data").string(),
      "XDG_STATE_HOME=" + (dir / "state").string(),
      "XDG_CACHE_HOME=" + (dir / "cache").string(),
      "PATH=/usr/bin:/bin",
      "LC_ALL=C.UTF-8",
      "VODIV_LSP=" VODIV_LSP_BINARY,
      "VODIV_SONG=" + song.string(),
      "VODIV_RESULT=" + result.string(),
  };
  {
    ChildProcess nvim({NVIM_PROGRAM, "--headless", "-u", "NONE", "-i", "NONE", "-n", "-c",
                       "luafile " VODIV_NEOVIM_OUTLINE_CLIENT},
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
  // Part A comes twice, so it holds its two runs; the quickfix list shows
  // them under it. Lines are Neovim's, from 1; columns its bytes, from 1.
  const json expected = json::array({
      {{"text", "[File] \xE6\x9B\xB2"}, {"lnum", 1}, {"col", 1}},
      {{"text", "[String] Song"}, {"lnum", 2}, {"col", 1}},
      {{"text", "[Module] A"}, {"lnum", 3}, {"col", 1}},
      {{"text",
        "[Module] lines 3\xE2\x80\x93"
        "4"},
       {"lnum", 3},
       {"col", 1}},
      {{"text",
        "[Module] lines 6\xE2\x80\x93"
        "7"},
       {"lnum", 6},
       {"col", 1}},
      {{"text", "[Module] B"}, {"lnum", 5}, {"col", 1}},
  });
  EXPECT_EQ(seen["outline"], expected) << seen.dump();
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

}  // namespace
}  // namespace vodiv::testing
