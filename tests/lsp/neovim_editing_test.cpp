// A real client: Neovim, headless, edits a song while vodiv-lsp checks it,
// each change sent as a range; the diagnostics follow every edit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "neovim_run.h"

namespace vodiv::testing {
namespace {

TEST(NeovimEditing, DiagnosticsFollowEachEditSentAsARange) {
  const NeovimFolder folder;
  ASSERT_FALSE(folder.path().empty());
  // Lines from 0, columns Neovim's bytes: "'C ;" 4, "ピ" 3, "🎵" 4, "; " 2,
  // "{ce}4," 6 put the delay 400 at 19. The last step leaves a delay of 40
  // on a quarter note: longer than the note (207).
  const std::vector<std::string> steps = {"none", "0:9:205", "1:9:205,2:9:205", "1:19:205,2:9:205",
                                          "1:19:207"};
  std::string expected = steps[0];
  for (size_t index = 1; index < steps.size(); ++index) {
    expected += "|" + steps[index];
  }
  const json seen =
      run_neovim(folder, VODIV_NEOVIM_EDITING_CLIENT,
                 {"VODIV_SONG=" + folder.song("song.upi", "'A {ce}4,300 c\n'B d\n").string(),
                  "VODIV_EXPECTED=" + expected});
  EXPECT_EQ(seen["attached"], true);
  EXPECT_EQ(seen["sync"], 2) << seen.dump();
  EXPECT_EQ(seen["gave_up"], json::array()) << seen.dump();
  EXPECT_EQ(seen["steps"], json(steps)) << seen.dump();
  EXPECT_EQ(seen["text"], "; ピ🎵\n'C ;ピ🎵; {ce}4,40\n'A {ce}4,3 c\n'B d") << seen.dump();
}

}  // namespace
}  // namespace vodiv::testing
