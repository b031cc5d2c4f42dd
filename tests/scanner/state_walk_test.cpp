#include "scanner/state_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/byte_buffer.h"
#include "host/text_file.h"
#include "scanner/scanner.h"

namespace vodiv {
namespace {

// The walk reads sixteen bytes past the text, as it does in a block.
ColumnState column_in(std::string_view lines, size_t line_index, size_t column) {
  std::string padded(lines);
  padded.append(kTextPadding, '\0');
  return walk_to_column(std::string_view(padded).substr(0, lines.size()), WalkedState{}, line_index,
                        column);
}

const char* kind_name(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::OUTSIDE:
      return "OUTSIDE";
    case ColumnKind::BLANK:
      return "BLANK";
    case ColumnKind::MML:
      return "MML";
    case ColumnKind::COMMAND:
      return "COMMAND";
    case ColumnKind::CONSTRUCT:
      return "CONSTRUCT";
    case ColumnKind::FAILED:
      return "FAILED";
  }
  return "?";
}

TEST(StateWalk, SaysWhatStandsAtAPlaceAndTheStateThere) {
  struct Case {
    std::string_view lines;
    size_t line_index;
    size_t column;
    ColumnKind kind;
    size_t start;  // these checked unless the place is outside
    size_t end;
    int default_count;  // and the l that set it, unless the place is outside
    std::string_view length_command;
  };
  const Case cases[] = {
      {"'A l8 c\n", 0, 6, ColumnKind::MML, 6, 7, 16, "l8"},
      {"'A l8 c\n", 0, 5, ColumnKind::BLANK, 5, 6, 16, "l8"},
      {"'A l8 c\n", 0, 3, ColumnKind::COMMAND, 3, 5, 16, "l8"},
      {"'A l8 c\n", 0, 4, ColumnKind::COMMAND, 3, 5, 16, "l8"},
      {"'A l8. c\n", 0, 7, ColumnKind::MML, 7, 8, 24, "l8."},
      {"'A l8 c\n", 0, 0, ColumnKind::OUTSIDE, 0, 0, 32, ""},
      {"'A l8 c\n", 0, 2, ColumnKind::OUTSIDE, 0, 0, 32, ""},
      {"'A l8 c\n", 0, 7, ColumnKind::OUTSIDE, 0, 0, 16, "l8"},
      {"'A  c\n", 0, 3, ColumnKind::BLANK, 3, 4, 32, ""},
      {"l8 c\n", 0, 0, ColumnKind::OUTSIDE, 0, 0, 32, ""},
      // A comment is no MML and takes nothing; the part goes on after it.
      {"'A c ;l4; d\n", 0, 6, ColumnKind::OUTSIDE, 0, 0, 32, ""},
      {"'A c ;l4; d\n", 0, 10, ColumnKind::MML, 10, 11, 32, ""},
      {"'A c 'x l8\n", 0, 8, ColumnKind::OUTSIDE, 0, 0, 32, ""},
      // A bare l and a C without a number are ordinary MML.
      {"'A l c\n", 0, 3, ColumnKind::MML, 3, 4, 32, ""},
      {"'A C c\n", 0, 3, ColumnKind::MML, 3, 4, 32, ""},
      {"'A {ce}4 c\n", 0, 4, ColumnKind::CONSTRUCT, 3, 8, 32, ""},
      {"'A {+f} c\n", 0, 4, ColumnKind::COMMAND, 3, 7, 32, ""},
      {"'A {} c\n", 0, 3, ColumnKind::MML, 3, 5, 32, ""},
      // A failing command keeps the state before it, and the rest of its
      // line is left.
      {"'A l8 C300 l16 c\n", 0, 7, ColumnKind::FAILED, 6, 10, 16, "l8"},
      {"'A l8 C300 l16 c\n", 0, 15, ColumnKind::OUTSIDE, 0, 0, 16, "l8"},
      {"'A l8 {ce}4,40 c\n", 0, 6, ColumnKind::FAILED, 6, 14, 16, "l8"},
      {"'A l8 {ce}4,40 c\n", 0, 15, ColumnKind::OUTSIDE, 0, 0, 16, "l8"},
      {"'A l8 C300 l16\n'A c\n", 1, 3, ColumnKind::MML, 3, 4, 16, "l8"},
      {"'A l8 l$zz\n'A c\n", 1, 3, ColumnKind::MML, 3, 4, 16, "l8"},
      // Five notes in four clocks fail (210) though more notes than are
      // held in place: the line is left before the l.
      {"'A l8 {degab}#4 l16 c\n", 0, 6, ColumnKind::FAILED, 6, 15, 16, "l8"},
      {"'A l8 {degab}#4 l16\n'A c\n", 1, 3, ColumnKind::MML, 3, 4, 16, "l8"},
      // A string runs over lines and hides what it holds.
      {"'\"abc\n'A l8 \" 'A c\n", 1, 3, ColumnKind::OUTSIDE, 0, 0, 32, ""},
      {"'\"abc\n'A l8 \" 'A c\n", 1, 11, ColumnKind::MML, 11, 12, 32, ""},
      {"'\"abc\\\"\nx\"'A l8 c\n", 1, 5, ColumnKind::COMMAND, 5, 7, 16, "l8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines << " at " << c.line_index << ":" << c.column);
    const ColumnState place = column_in(c.lines, c.line_index, c.column);
    EXPECT_STREQ(kind_name(place.kind), kind_name(c.kind));
    if (c.kind != ColumnKind::OUTSIDE) {
      EXPECT_EQ(place.start, c.start);
      EXPECT_EQ(place.end, c.end);
      EXPECT_EQ(place.state.carried.settings.default_note_count, c.default_count);
      EXPECT_EQ(place.state.length_command, c.length_command);
    }
  }
}

TEST(StateWalk, CarriesTheSettingsAndThePartOfTheLine) {
  const ColumnState place = column_in("'A C96 l8 {+fc} {-b}\n'D c\n", 1, 3);
  EXPECT_EQ(place.kind, ColumnKind::MML);
  EXPECT_EQ(place.part_letter, 'D');
  const FileSettings& settings = place.state.carried.settings;
  EXPECT_EQ(settings.bend_mode, BEND_PERIOD);
  EXPECT_EQ(settings.whole_note_count, 96);
  EXPECT_TRUE(settings.whole_count_set);
  EXPECT_EQ(settings.default_note_count, 12);
  EXPECT_EQ(settings.key_signature, (KeySignature{{0, -1, 1, 0, 0, 1, 0}}));

  // Only the first C with a number counts; the l after a later one still
  // divides by it.
  const ColumnState later = column_in("'A C96\n'A C48 l8 c\n", 1, 10);
  EXPECT_EQ(later.state.carried.settings.whole_note_count, 96);
  EXPECT_EQ(later.state.carried.settings.default_note_count, 12);
}

TEST(StateWalk, WalksStretchesOneAfterAnother) {
  // As checkpoints are made: the state after one stretch starts the next.
  WalkedState state;
  std::string first = "'A l4. {+f}\n'\"open\n";
  first.append(kTextPadding, '\0');
  walk_states(std::string_view(first).substr(0, first.size() - kTextPadding), state);
  EXPECT_TRUE(state.carried.in_string);
  EXPECT_EQ(state.carried.settings.default_note_count, 48);
  EXPECT_EQ(state.length_command, "l4.");

  std::string second = "still\" 'B c\n";
  second.append(kTextPadding, '\0');
  const ColumnState place = walk_to_column(
      std::string_view(second).substr(0, second.size() - kTextPadding), state, 0, 10);
  EXPECT_EQ(place.kind, ColumnKind::MML);
  EXPECT_EQ(place.part_letter, 'B');
  EXPECT_EQ(place.state.carried.settings.key_signature.entries[5], 1);
}

// The conversion, observed and going on after each error, tells each line
// the state that walking the lines before it gives: the server keeps its
// checkpoints from what the conversion tells.
TEST(StateWalk, IsTheStateTheConversionTellsAtEachLine) {
  const std::string text =
      "'A C48 l8 c {+f}\n'B l#12 c\n'\"open\nstill\" 'A l l4.. C$30 c\n'A l999 l16 c\n"
      "'A {ce}4,100,5 l2 c\n'D C300 l8\n'A {-b} l$0g c\n'A c\n";
  struct Told final : ConversionObserver {
    std::vector<WalkedState> states;  // as each line begins
    std::string length;
    void diagnostic(const DiagnosticRecord&, std::string_view) override {}
    void expansion(const ExpansionRecord&) override {}
    bool resumes_after_error() override { return true; }
    void line_begins(uint64_t line_number, const FileSettings& settings, bool in_string) override {
      EXPECT_EQ(line_number, states.size() + 1);
      states.push_back(WalkedState{CarriedState{in_string, settings}, length});
    }
    void length_taken(std::string_view command) override { length = command; }
  } told;
  Scanner scanner = make_scanner(Console{}, "SONG.MML", &told);
  std::string padded = text;
  padded.append(kTextPadding, '\0');
  ByteBuffer block;
  scan_text_lines(scanner, std::string_view(padded).substr(0, text.size()), block);

  ASSERT_EQ(told.states.size(), 9U);
  WalkedState walked;
  size_t line_start = 0;
  for (size_t line = 0; line < told.states.size(); ++line) {
    EXPECT_EQ(told.states[line], walked) << "line " << line + 1;
    const size_t next = text.find('\n', line_start) + 1;
    std::string one = text.substr(line_start, next - line_start);
    one.append(kTextPadding, '\0');
    walk_states(std::string_view(one).substr(0, next - line_start), walked);
    line_start = next;
  }
  EXPECT_TRUE(told.states[3].carried.in_string);
  EXPECT_EQ(told.states[2].length_command, "l#12");
  EXPECT_EQ(told.states[4].length_command, "l4..");
}

}  // namespace
}  // namespace vodiv
