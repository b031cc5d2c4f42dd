// A diagnostic's construct read again where it stands, with the settings
// that were in force there.
#include "lsp/features/placed_construct.h"

#include <gtest/gtest.h>

namespace vodiv {
namespace {

TEST(ConstructOf, ReadsAFailingConstructWithTheSettingsInForce) {
  // The comment's Japanese takes two bytes a character, one UTF-16 unit.
  const CheckedDocument document = CheckedDocument::check(
      "song.upi", "; title\n'A C96 {+f} ;日本; {cf}4,40 c\n", PositionEncoding::UTF16);
  ASSERT_EQ(document.diagnostics().size(), 1U);
  const PlacedDiagnostic& diagnostic = document.diagnostics()[0];
  EXPECT_EQ(diagnostic.code, ResultCode::DELAY_TOO_LONG);
  const std::optional<PlacedConstruct> construct = construct_of(document, diagnostic);
  ASSERT_TRUE(construct.has_value());
  EXPECT_EQ(construct->brace, 19U);
  EXPECT_EQ(construct->brace_at, (Position{1, 17}));
  EXPECT_EQ(construct->settings.whole_note_count, 96);
  EXPECT_EQ(construct->settings.key_signature.entries[5], 1);  // f
  EXPECT_EQ(construct->limits.length.value, 24);
  EXPECT_EQ(construct->limits.delay.value, 40);
  EXPECT_EQ(construct_position(*construct, construct->limits.end_pos), (Position{1, 25}));
}

TEST(ConstructOf, NoneForACommandsFault) {
  const CheckedDocument document =
      CheckedDocument::check("song.upi", "'A C300 {ce}4\n", PositionEncoding::UTF16);
  ASSERT_EQ(document.diagnostics().size(), 1U);
  EXPECT_EQ(document.diagnostics()[0].code, ResultCode::NUMBER_OVER_255);
  EXPECT_FALSE(construct_of(document, document.diagnostics()[0]).has_value());
}

}  // namespace
}  // namespace vodiv
