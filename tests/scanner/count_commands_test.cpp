/*
 * Checks how C, l and key signature commands change the scanner's settings, what they report and
 * what text they leave in the output. The C and l tables call one command reader and
 * convert_command directly through run_command, which sets up a scanner and a half-written output
 * line by hand. The sequence, key signature and report tests go through scan_text instead, so
 * there the scanner itself decides which bytes are commands and carries the settings from line to
 * line. Expected values start from the initial settings of 128 clocks to a whole note and 32 to a
 * default note.
 */
#include "scanner/count_commands.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "scanner/scan_text.h"
#include "scanner/scanner.h"
#include "support/byte_doubles.h"
#include "support/tool_texts.h"

namespace vodiv {
namespace {

// A scanner error: header, the output line as echo, and the rest of the line
// from the command on.
std::string error_report(unsigned long line_number, int code, std::string_view echo,
                         std::string_view rest) {
  // Just two message texts are known here: a code other than 211 is paired with the text of 203,
  // so a table row with a third code needs a new branch.
  return tool_text::error_right("SONG.MML", line_number, code,
                                code == 211 ? tool_text::k211 : tool_text::k203, echo, rest);
}

// A command read as the walker reads it and taken as the conversion takes
// it: its bytes pass to the output unchanged unless it fails.
ResultCode take_event(const CommandEvent& event, Scanner& scanner, LineText& line, size_t& read_pos,
                      OutputLine& output_line) {
  // The conversion must run before the append. An error report echoes the output line as it
  // stands, so the command's own bytes would otherwise appear in the echo as well as after the
  // arrow.
  const ResultCode code = convert_command(scanner, line, event, output_line);
  // A warning is no failure: the bytes are still copied and read_pos moves on. After a failure
  // both stay as they were.
  if (!is_failure(code)) {
    output_line.block.append(line.text.data() + read_pos, event.end - read_pos);
    read_pos = event.end;
  }
  return code;
}

ResultCode take_length_command(Scanner& scanner, LineText& line, size_t& read_pos,
                               OutputLine& output_line) {
  // An l needs the settings while it is read, since its clocks are a share of the current whole
  // note count. A C is read from its bytes alone.
  return take_event(read_length_command(line.text, read_pos, &scanner.carried.settings), scanner,
                    line, read_pos, output_line);
}

ResultCode take_whole_note_command(Scanner& scanner, LineText& line, size_t& read_pos,
                                   OutputLine& output_line) {
  return take_event(read_whole_note_command(line.text, read_pos), scanner, line, read_pos,
                    output_line);
}

struct CommandRun {
  ResultCode result = ResultCode::OK;
  // Bytes read past the "'A " prefix; stays 0 when the command fails.
  size_t consumed = 0;
  std::string output_line;
  std::string diagnostics;
  FileSettings settings;
  ResultCode scan_result = ResultCode::OK;
};

// Runs one command handler on "'A " + command, as the part's first command,
// on line 2 of the block: the output line is only what follows line 1.
template <typename Take>
CommandRun run_command(std::string_view command, Take take) {
  CommandRun run;
  const std::string line = "'A " + std::string(command);
  CaptureSink err;
  Scanner scanner = make_scanner(Console{&err, Charset::SHIFT_JIS}, "SONG.MML");
  scanner.diagnostics.line_number = 1;
  ByteBuffer block;
  block.append("'B c\r\n");
  // The output line starts at offset 6, behind "'B c\r\n". The "'A " appended next therefore
  // belongs to it and becomes the echo of an error.
  OutputLine output_line{block, block.size()};
  block.append("'A ");
  // Skips the three bytes of "'A ", which are already in the block.
  size_t read_pos = 3;
  LineText line_text{line};
  run.result = take(scanner, line_text, read_pos, output_line);
  run.diagnostics = err.text();
  run.consumed = read_pos - 3;
  run.output_line = output_line.text();
  run.settings = scanner.carried.settings;
  run.scan_result = scan_result(scanner);
  // The handler may only add to its own line; the finished line before it must stay byte for byte.
  EXPECT_EQ(block.view().substr(0, 6), "'B c\r\n");
  return run;
}

// code 0 here means the command is taken: warnings only, no error.
struct LengthCase {
  std::string_view command;  // from the l to the end of the line
  // Compared only in rows with code 0.
  size_t consumed;
  int default_note_count;
  // One for each division or halving that leaves a remainder.
  int warnings;
  int code;
};

class LengthCommand : public testing::TestWithParam<LengthCase> {};

TEST_P(LengthCommand, SetsTheDefaultCountOrFails) {
  const LengthCase& c = GetParam();
  CommandRun run = run_command(c.command, take_length_command);
  std::string expected_diagnostics;
  for (int i = 0; i < c.warnings; ++i) {
    expected_diagnostics += warning_line(1);
  }
  if (c.code != 0) {
    // The error follows the warnings, because clocks are worked out, and warned about, before the
    // result is found to be out of range.
    expected_diagnostics += error_report(1, c.code, "'A ", c.command);
    EXPECT_EQ(code_number(run.result), c.code);
  } else {
    EXPECT_FALSE(is_failure(run.result));
    EXPECT_EQ(run.consumed, c.consumed);
    EXPECT_EQ(run.output_line, "'A " + std::string(c.command.substr(0, c.consumed)));
  }
  EXPECT_EQ(run.diagnostics, expected_diagnostics);
  // A failure comes back from the handler and is not noted in the scan result, so a failing row
  // without warnings still expects OK here.
  EXPECT_EQ(run.scan_result, c.warnings > 0 ? ResultCode::WARNING : ResultCode::OK);
  EXPECT_EQ(run.settings.default_note_count, c.default_note_count);
}

// Each dot adds half of the part before it: l4.. is 32 + 16 + 8 = 56. Remainders are dropped with
// a warning: l3.. is 42 + 21 + 10 = 73, warning for 128 / 3 and for the odd 21. After '#' the
// number is clocks, and a '$' takes exactly two hex digits, so l$1020 is 128 / 16 = 8 and leaves
// "20" as text. A bare l keeps the 32 and leaves a dot unread, while "l#" sets 0. Four digits fail
// even when the value fits, as in l#0128. Failing rows keep the 32.
INSTANTIATE_TEST_SUITE_P(
    CountCommands, LengthCommand,
    testing::Values(LengthCase{"l8 c\n", 2, 16, 0, 0}, LengthCase{"l4. c\n", 3, 48, 0, 0},
                    LengthCase{"l4.. c\n", 4, 56, 0, 0}, LengthCase{"l8.. c\n", 4, 28, 0, 0},
                    LengthCase{"l1. c\n", 3, 192, 0, 0}, LengthCase{"l1... c\n", 5, 240, 0, 0},
                    LengthCase{"l3 c\n", 2, 42, 1, 0}, LengthCase{"l3.. c\n", 4, 73, 2, 0},
                    LengthCase{"l6. c\n", 3, 31, 2, 0}, LengthCase{"l255 c\n", 4, 0, 1, 0},
                    LengthCase{"l#40 c\n", 4, 40, 0, 0}, LengthCase{"l#$FF c\n", 5, 255, 0, 0},
                    LengthCase{"l#$aF\n", 5, 175, 0, 0}, LengthCase{"l$10 c\n", 4, 8, 0, 0},
                    LengthCase{"l$1020 c\n", 4, 8, 0, 0}, LengthCase{"l0 c\n", 2, 0, 0, 0},
                    LengthCase{"l#0 c\n", 3, 0, 0, 0}, LengthCase{"l# c\n", 2, 0, 0, 0},
                    LengthCase{"l#. c\n", 3, 0, 0, 0}, LengthCase{"l c\n", 1, 32, 0, 0},
                    LengthCase{"l. c\n", 1, 32, 0, 0}, LengthCase{"l8", 2, 16, 0, 0},
                    LengthCase{"l#$ff. c\n", 0, 32, 1, 203}, LengthCase{"l$1g c\n", 0, 32, 0, 211},
                    LengthCase{"l$g1 c\n", 0, 32, 0, 211}, LengthCase{"l$\n", 0, 32, 0, 211},
                    LengthCase{"l$1", 0, 32, 0, 211}, LengthCase{"l#256 c\n", 0, 32, 0, 203},
                    LengthCase{"l#0128 c\n", 0, 32, 0, 203},
                    LengthCase{"l1000 c\n", 0, 32, 1, 203}));

struct WholeCase {
  std::string_view command;  // from the C to the end of the line
  size_t consumed;
  int whole_note_count;
  // Whether the count was set. The count alone cannot tell, since C0 is taken with the value 0.
  bool taken;
  int code;
};

class WholeNoteCommand : public testing::TestWithParam<WholeCase> {};

TEST_P(WholeNoteCommand, SetsTheWholeCountOrFails) {
  const WholeCase& c = GetParam();
  CommandRun run = run_command(c.command, take_whole_note_command);
  if (c.code != 0) {
    EXPECT_EQ(code_number(run.result), c.code);
    EXPECT_EQ(run.diagnostics, error_report(1, c.code, "'A ", c.command));
  } else {
    EXPECT_EQ(run.result, ResultCode::OK);
    EXPECT_EQ(run.diagnostics, "");
    EXPECT_EQ(run.consumed, c.consumed);
    EXPECT_EQ(run.output_line, "'A " + std::string(c.command.substr(0, c.consumed)));
  }
  EXPECT_EQ(run.settings.whole_note_count, c.whole_note_count);
  EXPECT_EQ(run.settings.whole_count_set, c.taken);
}

// A C without a number right after it is plain text: one byte is copied, the 128 stays and nothing
// is reported, and '#' does not start a number here. Dots mean nothing to a C, so C96. stops
// before the dot. "C$6 " fails because the space is no second hex digit.
INSTANTIATE_TEST_SUITE_P(
    CountCommands, WholeNoteCommand,
    testing::Values(WholeCase{"C96 c\n", 3, 96, true, 0}, WholeCase{"C96. c\n", 3, 96, true, 0},
                    WholeCase{"C255 c\n", 4, 255, true, 0}, WholeCase{"C$60 c\n", 4, 96, true, 0},
                    WholeCase{"C$6020 c\n", 4, 96, true, 0}, WholeCase{"C$fF c\n", 4, 255, true, 0},
                    WholeCase{"C0 c\n", 2, 0, true, 0}, WholeCase{"C$00 c\n", 4, 0, true, 0},
                    WholeCase{"C c\n", 1, 128, false, 0}, WholeCase{"C#96 c\n", 1, 128, false, 0},
                    WholeCase{"C\n", 1, 128, false, 0}, WholeCase{"C$6 c\n", 0, 128, false, 211},
                    WholeCase{"C$", 0, 128, false, 211}, WholeCase{"C256 c\n", 0, 128, false, 203},
                    WholeCase{"C1000 c\n", 0, 128, false, 203},
                    WholeCase{"C0960 c\n", 0, 128, false, 203}));

// Sequences of commands over lines and parts; the text is always copied as is.
struct SequenceCase {
  // Becomes part of the test's name, so it must be unique in its table and hold only letters,
  // digits and underscores.
  const char* name;
  std::string_view source;
  int whole_note_count;
  int default_note_count;
};

class CommandSequences : public testing::TestWithParam<SequenceCase> {};

TEST_P(CommandSequences, KeepTheFirstWholeCountAndCopyTheText) {
  const SequenceCase& c = GetParam();
  ScanRun run = scan_text(c.source);
  EXPECT_EQ(run.result, ResultCode::OK);
  EXPECT_EQ(run.diagnostics, "");
  EXPECT_EQ(run.output, c.source);
  EXPECT_EQ(run.settings.whole_note_count, c.whole_note_count);
  EXPECT_EQ(run.settings.default_note_count, c.default_note_count);
}

// Once a C has been taken, later ones are not even checked: C999 and C$zz pass without an error. A
// new whole count does not rescale the default note: after l8 gives 16, C96 leaves it at 16. In
// "C96 l3" the length is 96 / 3 = 32 with no warning, where 128 / 3 would warn. Lines outside a
// part set nothing.
INSTANTIATE_TEST_SUITE_P(
    CountCommands, CommandSequences,
    testing::Values(SequenceCase{"LengthUsesNewWholeCount", "'A C96 l3\n", 96, 32},
                    SequenceCase{"LaterWholeCountsAreText", "'A C96\n'B C48\n'A C999 C$zz\n", 96,
                                 32},
                    SequenceCase{"BareCDoesNotCount", "'A C l8 C96\n", 96, 16},
                    SequenceCase{"ZeroWholeCount", "'A C0 l4\n", 0, 0},
                    SequenceCase{"WholeCountOutsidePart", "C96 l8\n'A c\n", 128, 32},
                    SequenceCase{"FirstTakenInsidePart", "C96\n'A C64\n", 64, 32},
                    SequenceCase{"SharpAfterCDoesNotCount", "'A C#96 C64\n", 64, 32},
                    SequenceCase{"LengthHoldsAcrossParts", "'A l8\n'D c\n'B c\n", 128, 16},
                    SequenceCase{"LengthOutsidePart", "l8 C96\n", 128, 32}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

struct KeyCase {
  const char* name;
  std::string_view source;
  std::array<int8_t, 7> entries;  // a b c d e f g
};

class KeySignatureCommand : public testing::TestWithParam<KeyCase> {};

// Entries are 1 for sharp, -1 for flat and 0 for natural. The braces are copied as text, unlike a
// construct such as {ce}4.
TEST_P(KeySignatureCommand, SetsTheNamedEntriesOnly) {
  const KeyCase& c = GetParam();
  ScanRun run = scan_text(c.source);
  EXPECT_EQ(run.result, ResultCode::OK);
  EXPECT_EQ(run.diagnostics, "");
  EXPECT_EQ(run.output, c.source);
  EXPECT_EQ(run.settings.key_signature.entries, c.entries);
}

// The sign at the start holds for the whole group: in {+f c+g} the space and second '+' are
// skipped and c and g are raised too. Letters not named keep their earlier entry, so {=f} after
// {+fc} leaves c sharp. Without a closing brace the group ends with the line or the text.
INSTANTIATE_TEST_SUITE_P(
    CountCommands, KeySignatureCommand,
    testing::Values(
        KeyCase{"Sharps", "'A {+fc}\n", {0, 0, 1, 0, 0, 1, 0}},
        KeyCase{"Flats", "'A {-be}\n", {0, -1, 0, 0, -1, 0, 0}},
        KeyCase{"Natural", "'A {+fc} {=f}\n", {0, 0, 1, 0, 0, 0, 0}},
        KeyCase{"UpperCaseIgnored", "'A {+FC}\n", {0, 0, 0, 0, 0, 0, 0}},
        KeyCase{"OtherBytesPassedOver", "'A {+f c+g}\n", {0, 0, 1, 0, 0, 1, 1}},
        KeyCase{"UnclosedToEndOfLine", "'A {-b\n", {0, -1, 0, 0, 0, 0, 0}},
        KeyCase{"UnclosedAtEndOfText", "'A {-b c", {0, -1, -1, 0, 0, 0, 0}},
        KeyCase{"OutsidePart", "{+f}\n", {0, 0, 0, 0, 0, 0, 0}},
        KeyCase{"AllBackToNatural", "'A {+abcdefg}\n'B {=cdefgab}\n", {0, 0, 0, 0, 0, 0, 0}},
        KeyCase{"EmptyChangesNothing", "'A {-e}\n'B {+}\n", {0, 0, 0, 0, -1, 0, 0}},
        KeyCase{"HoldsAcrossParts", "'A {-b}\n'D {+f}\n", {0, -1, 0, 0, 0, 1, 0}},
        KeyCase{"NextCommandRightAfter", "'A {-b}{+e}\n", {0, -1, 0, 0, 1, 0, 0}}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(CountCommands, CompleteReportEchoesTheLineUpToTheCommand) {
  ScanRun run = scan_text("'A c\n'B d\n'A l8 C300 c\n'A e\n");
  EXPECT_EQ(run.result, ResultCode::NUMBER_OVER_255);
  // "数値が 255 を越えています", then the echo and "→ C300 c".
  EXPECT_EQ(run.diagnostics,
            "SONG.MML    (00003)  Error 203\n "
            "\x90\x94\x92\x6c\x82\xaa 255 \x82\xf0\x89\x7a\x82\xa6\x82\xc4\x82\xa2\x82\xdc\x82\xb7"
            "\n\n'A l8 \n\x81\xa8 C300 c\n\n");
  EXPECT_EQ(run.output, "'A c\n'B d\n");
}

TEST(CountCommands, EchoIsTheConvertedTextBeforeTheCommand) {
  ScanRun run = scan_text("'A {ce}4 l$1g\n");
  EXPECT_EQ(run.result, ResultCode::BAD_HEX);
  // The source has {ce}4, but the echo is taken from the output line, where the construct has
  // already become c4_e1,1,7.
  EXPECT_EQ(run.diagnostics, error_report(1, 211, "'A c4_e1,1,7 ", "l$1g\n"));
}

TEST(CountCommands, WarningComesBeforeTheErrorOfTheSameCommand) {
  ScanRun run = scan_text("'A l3\n'B c l1000\n");
  // The failure is the result of the run even though warnings came before it.
  EXPECT_EQ(run.result, ResultCode::NUMBER_OVER_255);
  EXPECT_EQ(run.diagnostics,
            warning_line(1) + warning_line(2) + error_report(2, 203, "'B c ", "l1000\n"));
}

}  // namespace
}  // namespace vodiv
