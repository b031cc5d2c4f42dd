// The documents and the answers about them, without JSON.
#include "lsp/features/construct_answers.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lsp/document/workspace.h"

namespace vodiv {
namespace {

const std::string kUri = "file:///song.upi";

using Found = std::vector<std::pair<Range, std::string>>;

// Collects the hints in the order they are visited. The document may be null, as find gives for
// one that is not open, and then nothing is found.
Found hints(const Workspace& workspace, const Range& range) {
  Found found;
  visit_hints(workspace.find(kUri), range,
              [&](const ExpansionAnswer& hint) { found.emplace_back(hint.range, hint.text); });
  return found;
}

Found replacements(const Workspace& workspace, const Range& range) {
  Found found;
  visit_replacements(workspace.find(kUri), range, [&](const ExpansionAnswer& replacement) {
    found.emplace_back(replacement.range, replacement.text);
  });
  return found;
}

// Opening the same URI again replaces the text and its diagnostics: the first version has one
// fault, the second none.
TEST(Workspace, AVersionReplacesTheLastAndClosingForgetsTheDocument) {
  Workspace workspace;
  EXPECT_EQ(workspace.open(kUri, "'A {ce}4 {ce}4,300\n", 1).checked.diagnostics().size(), 1U);
  const Workspace::Document& second = workspace.open(kUri, "'A {ce}4 {ceg}4\n", 2);
  EXPECT_EQ(second.version, 2);
  EXPECT_TRUE(second.checked.diagnostics().empty());
  // In {ce}4 the 4 semitones are 200 units over 31 steps, so the rate is 200 / 31 + 1 = 7. In
  // {ceg}4 the 32 clocks are shared as 11, 10 and 11.
  EXPECT_EQ(
      hints(workspace, Range{{0, 0}, {1, 0}}),
      (Found{{Range{{0, 3}, {0, 8}}, "c4_e1,1,7"}, {Range{{0, 9}, {0, 15}}, "c#11e#10g#11"}}));
  workspace.close(kUri);
  EXPECT_EQ(workspace.find(kUri), nullptr);
  EXPECT_TRUE(hints(workspace, Range{{0, 0}, {1, 0}}).empty());
}

// A lone carriage return ends the editor's line and not the tool's: a
// construct just before one ends on its own line, not at the next line's
// start.
TEST(Workspace, AConstructBeforeALoneCarriageReturnEndsOnItsLine) {
  Workspace workspace;
  workspace.open(kUri, "'A c {ce}4\r d {ceg}4\r\n", 1);
  EXPECT_EQ(
      hints(workspace, Range{{0, 0}, {2, 0}}),
      (Found{{Range{{0, 5}, {0, 10}}, "c4_e1,1,7"}, {Range{{1, 3}, {1, 9}}, "c#11e#10g#11"}}));
}

TEST(Workspace, HintsStandAtTheConstructsEndAndReplacementsTouchTheRange) {
  Workspace workspace;
  workspace.open(kUri, "'A {ce}4 {ceg}4\n'B {ce}2\n", 1);
  struct Case {
    Range range;
    size_t hints;
    size_t replacements;
  };
  const std::vector<Case> cases = {
      {Range{{0, 8}, {0, 8}}, 1, 0},   // the first one's end: its hint, but no construct there
      {Range{{0, 7}, {0, 7}}, 0, 1},   // inside the first
      {Range{{0, 4}, {0, 10}}, 1, 2},  // across both of line 0
      {Range{{1, 0}, {2, 0}}, 1, 1},   // line 1
      {Range{{2, 0}, {9, 0}}, 0, 0},   // past the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.range.start.line << ":" << c.range.start.character << "-"
                                    << c.range.end.line << ":" << c.range.end.character);
    EXPECT_EQ(hints(workspace, c.range).size(), c.hints);
    EXPECT_EQ(replacements(workspace, c.range).size(), c.replacements);
  }
}

TEST(Workspace, TheHoverIsThatOfTheConstructUnderThePosition) {
  Workspace workspace;
  workspace.open(kUri, ";日本語\n'A {ce}4 {ceg}4\n", 1);
  // The comment line above holds characters of several bytes, so a byte count carried over from it
  // would put this position wrong.
  const std::optional<HoverAnswer> first = hover_answer(workspace.find(kUri), Position{1, 3});
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->range, (Range{{1, 3}, {1, 8}}));
  // rfind with start 0 can match at the very beginning only, so this asks whether the hover starts
  // with the text.
  EXPECT_EQ(first->markdown.rfind("`{ce}4` → `c4_e1,1,7`", 0), 0U) << first->markdown;
  // Character 14 is the length digit, the last character of the construct, whose range ends at 15.
  const std::optional<HoverAnswer> second = hover_answer(workspace.find(kUri), Position{1, 14});
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->range, (Range{{1, 9}, {1, 15}}));
  // These are the blank right after the first construct, a place in the comment, and a line past
  // the text.
  for (const Position at : {Position{1, 8}, Position{0, 1}, Position{5, 0}}) {
    EXPECT_FALSE(hover_answer(workspace.find(kUri), at).has_value())
        << at.line << ":" << at.character;
  }
  EXPECT_FALSE(hover_answer(nullptr, Position{1, 3}).has_value());
}

}  // namespace
}  // namespace vodiv
