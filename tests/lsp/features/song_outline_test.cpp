/*
 * Checks the structure an editor shows for a song: folds, outline entries and coloured tokens. The
 * tests make a CheckedDocument from a short text; outline_song turns it into blocks and parts, and
 * folding_stretches works from that outline, while visit_semantic_tokens reads the document
 * itself. The expected values fix where blocks begin and end, how names are trimmed and cut, and
 * what happens when a lone carriage return falls inside a token.
 */
#include "lsp/features/song_outline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/features/semantic_tokens.h"

namespace vodiv {
namespace {

CheckedDocument checked(const std::string& text) {
  return CheckedDocument::check("song.upi", text, PositionEncoding::UTF16);
}

struct FoldCase {
  const char* name;
  std::string text;
  // First and last line of each fold, counted from 0.
  std::vector<FoldingStretch> folds;
};

TEST(FoldingStretches, StringsCommentRunsAndRunsOfAPart) {
  constexpr FoldKind kComment = FoldKind::COMMENT;
  constexpr FoldKind kRegion = FoldKind::REGION;
  constexpr FoldKind kPlain = FoldKind::PLAIN;
  const std::vector<FoldCase> cases = {
      {"a string that closes and opens another on one line",
       "'\"a\nb\" '\"c\nd\"\n",
       {{0, 1, kPlain}, {1, 2, kPlain}}},
      {"a string open to the end", "'\"a\n\nb", {{0, 2, kPlain}}},
      {"a one-line string and a lone comment fold nothing", "'\"a\" ;b\n;c\nx\n", {}},
      {"comment lines may hold several comments and blanks",
       " ;a; ;b\n\t;c\n'A c\n",
       {{0, 1, kComment}}},
      // The second header of a line does not decide its part.
      {"a line's part is its first header's", "'A c 'B d\n'A e\n'B f\n", {{0, 1, kRegion}}},
      {"lines without a header stay in the run", "'A c\n\n;x\n'A d\n;y\n'B e\n", {{0, 3, kRegion}}},
  };
  for (const FoldCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(folding_stretches(outline_song(checked(c.text))), c.folds);
  }
}

TEST(SongOutline, TopBlocksEndAtBlankLinesAndChangesOfKindButNotInAString) {
  const SongOutline outline =
      outline_song(checked(";  Song  ;\n#Title x\n'\" a\n\n b\"\n\n; by me\n  'A c\n"));
  ASSERT_EQ(outline.top.size(), 3U);
  EXPECT_EQ(outline.top[0].kind, TopBlockKind::COMMENT);
  // The semicolons and the blanks around the words are not part of the name.
  EXPECT_EQ(outline.top[0].name, "Song");
  EXPECT_EQ(outline.top[1].kind, TopBlockKind::TITLE);
  EXPECT_EQ(outline.top[1].name, "#Title x");
  // These line numbers count from 1, unlike the Range below. The block runs from #Title to the
  // line that closes the string, and the blank line inside the string does not split it.
  EXPECT_EQ(outline.top[1].lines.first_line, 2U);
  EXPECT_EQ(outline.top[1].lines.last_line, 5U);
  EXPECT_EQ(outline.top[2].name, "by me");
  ASSERT_EQ(outline.parts.size(), 1U);
  // A header after blanks is chosen where it stands.
  EXPECT_EQ(outline.parts[0].header, (Range{{7, 2}, {7, 4}}));
}

TEST(SongOutline, ANameIsCutAtAWholeCharacter) {
  // 79 bytes, then a character of two in Shift_JIS that would end past
  // the 80th.
  const std::string long_name = std::string(79, 'x') + "\xE6\x97\xA5";  // 日
  const SongOutline outline = outline_song(checked(";" + long_name + "\n"));
  ASSERT_EQ(outline.top.size(), 1U);
  EXPECT_EQ(outline.top[0].name, std::string(79, 'x'));
}

TEST(SemanticTokens, ATokenALoneCarriageReturnWouldCutIsLeftOut) {
  const CheckedDocument document = checked("'A ;a\rb; l8\n");
  std::vector<SemanticToken> tokens;
  visit_semantic_tokens(document, [&](const SemanticToken& token) { tokens.push_back(token); });
  EXPECT_EQ(tokens, (std::vector<SemanticToken>{{{0, 0}, 2, TOKEN_KEYWORD, 0},
                                                {{1, 3}, 1, TOKEN_FUNCTION, 0},
                                                {{1, 4}, 1, TOKEN_NUMBER, 0}}));
}

}  // namespace
}  // namespace vodiv
