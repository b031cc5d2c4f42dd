#include "scanner/chunk_summary.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "host/text_file.h"

namespace vodiv {
namespace {

// The light pass over text, with the padding it needs after it.
ChunkSummary summarize(std::string_view text, bool starts_in_string = false) {
  const std::string padded = std::string(text) + std::string(kTextPadding, '\0');
  return summarize_chunk(std::string_view(padded.data(), text.size()), starts_in_string);
}

struct SummaryCase {
  const char* name;
  std::string_view text;
  bool starts_in_string;
  uint64_t lines;
  bool ends_in_string;
  bool stops;
};

class Summaries : public testing::TestWithParam<SummaryCase> {};

// The line count is the one the conversion numbers its lines by, whatever
// the line holds, and past a stop too.
TEST_P(Summaries, CountEveryLineAndCarryTheString) {
  const SummaryCase& c = GetParam();
  const ChunkSummary summary = summarize(c.text, c.starts_in_string);
  EXPECT_EQ(summary.lines, c.lines);
  EXPECT_EQ(summary.ends_in_string, c.ends_in_string);
  EXPECT_EQ(summary.stops, c.stops);
}

INSTANTIATE_TEST_SUITE_P(
    ChunkSummary, Summaries,
    testing::Values(
        SummaryCase{"BraceRightBeforeLineFeed", "'A {\n'A {", false, 2, false, false},
        SummaryCase{"BraceBeforeFeedThenString", "'A {\n'\"open {\n", false, 2, true, false},
        SummaryCase{"LastLineWithoutFeed", "'A c\nd", false, 2, false, false},
        SummaryCase{"EmptyLines", "\n\n\n", false, 3, false, false},
        SummaryCase{"StringRunsInAndCloses", "abc\n\" 'A c\n", true, 2, false, false},
        SummaryCase{"StringRunsThrough", "'A l8 {ce}4\n", true, 1, true, false},
        SummaryCase{"StopStillCountsTheLinesAfter", "'A l$1g\n'A c\n'\"x\n", false, 3, true, true},
        SummaryCase{"FourthDigitStops", "'A l1000\n", false, 1, false, true}),
    [](const testing::TestParamInfo<SummaryCase>& info) { return std::string(info.param.name); });

TEST(ChunkSummary, NotesWhatTheCommandsSet) {
  // An unclosed key signature runs to the line's end, and C256 is recorded
  // as the chunk's first C: whether it fails depends on the chunks before.
  const ChunkSummary summary = summarize("'D {+f c\n'A C256 C96 l#255 {-b}\n");
  EXPECT_TRUE(summary.sets_bend_mode);
  EXPECT_EQ(summary.bend_mode, BEND_SEMITONE);
  EXPECT_EQ(summary.key_set, (std::array<bool, 7>{false, true, true, false, false, true, false}));
  EXPECT_EQ(summary.key.entries, (std::array<int8_t, 7>{0, -1, 1, 0, 0, 1, 0}));
  EXPECT_EQ(summary.whole_note_command, WholeNoteCommand::INVALID);
  ASSERT_TRUE(summary.has_length_command);
  EXPECT_TRUE(summary.length.number.sharp);
  EXPECT_EQ(summary.length.number.value, 255);
  EXPECT_FALSE(summary.stops);

  CarriedState taken;
  taken.settings.whole_count_set = true;
  ASSERT_TRUE(carry_over(summary, taken));
  EXPECT_EQ(taken.settings.default_note_count, 255);
  CarriedState first;
  EXPECT_FALSE(carry_over(summary, first));  // C256 as the file's first C fails
}

}  // namespace
}  // namespace vodiv
