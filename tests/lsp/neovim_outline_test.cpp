// A real client: Neovim, headless, shows the outline of a song, each part
// of it, through vim.lsp.buf.document_symbol.
#include <gtest/gtest.h>

#include <string>

#include "neovim_run.h"

namespace vodiv::testing {
namespace {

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
  const NeovimFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const json seen = run_neovim(folder, VODIV_NEOVIM_OUTLINE_CLIENT,
                               {"VODIV_SONG=" + folder.song("song.upi", kSong).string()});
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
}

}  // namespace
}  // namespace vodiv::testing
