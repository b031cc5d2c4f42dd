// The hover of an expanded construct, whole: the Markdown headings and
// tables, the words of --explain and the picture, byte for byte.
#include "lsp/features/hover.h"

#include <gtest/gtest.h>

#include <string>

#include "lsp/document/checked_document.h"

namespace vodiv {
namespace {

// The hover of the song's only construct.
std::string hover_of(const std::string& song) {
  const CheckedDocument document =
      CheckedDocument::check("song.upi", song, PositionEncoding::UTF16);
  EXPECT_EQ(document.expansions().size(), 1U) << song;
  return document.expansions().empty() ? std::string()
                                       : hover_markdown(document.note_of(document.expansions()[0]));
}

TEST(HoverMarkdown, EachKindOfConstructInFull) {
  struct Case {
    std::string song;
    std::string markdown;
  };
  const Case cases[] = {
      // One semitone (f is sharp), in the singular, at a whole note of 96 clocks.
      {"'A C96 {+f} {fg}4\n",
       "`{fg}4` → `f4_g1,1,3`\n\n"
       "**Pitch bend** from `f` to `g`: 1 semitone, 50 units\n\n"
       "| clocks | delay | speed | steps | rate |\n|---:|---:|---:|---:|---:|\n"
       "| 24 | 1 | 1 | 23 | 3 |\n\n"
       "96 / 4 = 24 clocks; 1 semitone = 50 units over (24 - delay 1) / speed 1 = 23 steps: "
       "rate 50 / 23 + 1 = 3\n\n"
       "The pitch over the clocks:\n\n"
       "```text\n"
       "f ▁▁▁▂▂▃▃▃▄▄▅▅▆▆▆▇▇███████ g\n"
       "  0                     24\n"
       "```\n"},
      // A part that bends by tone periods.
      {"'D {ce}4\n",
       "`{ce}4` → `c4_e1,1,26`\n\n"
       "**Pitch bend** from `c` to `e` by tone periods: 3816 - 3029 = 787 units\n\n"
       "| clocks | delay | speed | steps | rate |\n|---:|---:|---:|---:|---:|\n"
       "| 32 | 1 | 1 | 31 | 26 |\n\n"
       "128 / 4 = 32 clocks; tone periods 3816 - 3029 = 787 over (32 - delay 1) / speed 1 = 31 "
       "steps: rate 787 / 31 + 1 = 26\n\n"
       "The pitch over the clocks:\n\n"
       "```text\n"
       "c ▁▁▁▁▁▂▂▂▂▃▃▃▃▄▄▄▄▄▅▅▅▅▆▆▆▆▇▇▇▇▇█ e\n"
       "  0                             32\n"
       "```\n"},
      {"'A {ceg}4\n",
       "`{ceg}4` → `c#11e#10g#11`\n\n"
       "**Continuous notes**: 32 clocks shared by 3 notes\n\n"
       "| clocks | share | remainder |\n|---:|---:|---:|\n"
       "| 32 | 10 | 2 |\n\n"
       "128 / 4 = 32 clocks shared by 3 notes: 32 / 3 = 10 remainder 2; shares 11 10 11\n\n"
       "The clocks of each note:\n\n"
       "```text\n"
       "c ████████████████████████ 11\n"
       "e █████████████████████    10\n"
       "g ████████████████████████ 11\n"
       "```\n"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(hover_of(test.song), test.markdown) << test.song;
  }
}

}  // namespace
}  // namespace vodiv
