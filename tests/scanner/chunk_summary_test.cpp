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

// What carries is the chunk's first C and its last l that sets a length. A
// C may stand in a construct's "$hh", where it is no command, or after a
// '$' of ordinary text, where it is one; an l may be no length at all.
TEST(ChunkSummary, FindsTheFirstCAndTheLastLength) {
  const struct {
    std::string_view text;
    int first_count;  // -1: no C
    int length;       // -1: no l
  } cases[] = {
      {"'A {ce}$1C4 C96\n", 96, -1},
      {"'A {ce}#$C0 C48\n", 48, -1},
      {"'A x$C4 C96\n", 4, -1},
      {"'A x$1C8 C96\n", 8, -1},
      {"'A {ce}4 C24 {ce}$1C4\n", 24, -1},
      {"'A l8 c l16 d\n", -1, 16},
      {"'A l8 lx\n", -1, 8},
      {"'A l8\n'A lx c\n", -1, 8},
      {"'A l8 l$1C c\n", -1, 0x1C},
      {"'A l4 {ce}$1C8 c\n", -1, 4},
      {"'A l2. ;l4;\n", -1, 2},
  };
  for (const auto& c : cases) {
    const ChunkSummary summary = summarize(c.text);
    EXPECT_EQ(summary.whole_note_command,
              c.first_count < 0 ? WholeNoteCommand::NONE : WholeNoteCommand::VALID)
        << c.text;
    if (c.first_count >= 0) {
      EXPECT_EQ(summary.whole_note_count, c.first_count) << c.text;
    }
    EXPECT_EQ(summary.has_length_command, c.length >= 0) << c.text;
    if (c.length >= 0) {
      EXPECT_EQ(summary.length.number.value, c.length) << c.text;
    }
    EXPECT_FALSE(summary.stops) << c.text;
  }
}

}  // namespace
}  // namespace vodiv
