// The hover of a bend at the edge of what expands: a rate of exactly 127
// still has its heading, table and figures.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "lsp/document/checked_document.h"
#include "lsp/features/construct_answers.h"

namespace vodiv {
namespace {

TEST(HoverRate, ARateOf127KeepsItsFigures) {
  // 63 semitones over 25 steps: 3150 / 25 + 1 = 127.
  const CheckedDocument document =
      CheckedDocument::check("song.upi", "'A {c>>>>>d+}#26,1\n", PositionEncoding::UTF16);
  ASSERT_TRUE(document.diagnostics().empty());
  ASSERT_EQ(document.expansions().size(), 1U);
  const std::optional<HoverAnswer> answer = hover_answer(&document, Position{0, 4});
  ASSERT_TRUE(answer.has_value());
  const std::string& hover = answer->markdown;
  EXPECT_EQ(hover.substr(0, hover.find("\n\n")), "`{c>>>>>d+}#26,1` → `c#26_>>>>>d+1,1,127`");
  for (const char* piece : {"**Pitch bend** from `c` to `>>>>>d+`: 63 semitones, 3150 units\n",
                            "| 26 | 1 | 1 | 25 | 127 |\n",
                            "#26 = 26 clocks; 63 semitones = 3150 units over (26 - delay 1) / "
                            "speed 1 = 25 steps: rate 3150 / 25 + 1 = 127\n"}) {
    EXPECT_NE(hover.find(piece), std::string::npos) << piece << "\nin:\n" << hover;
  }
}

}  // namespace
}  // namespace vodiv
