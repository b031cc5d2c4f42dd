/*
 * Runs read_brace_suffix on whole lines and compares its result code, the values it fills in, the
 * place where it stops and the exact bytes it writes to the console. Tables of cases go through
 * one helper, which finds the braces, builds the settings and captures the messages. The file name
 * and line number in that helper also stand in the expected texts, so they have to change
 * together. Rows that succeed check the values and the unread rest; the failing ones check the
 * code and the messages.
 */
#include "brace/suffix.h"

#include <gtest/gtest.h>

#include <string>

#include "support/byte_doubles.h"
#include "support/tool_texts.h"

namespace vodiv {
namespace {

using tool_text::k202;
using tool_text::k203;
using tool_text::k205;
using tool_text::k206;
using tool_text::k207;
using tool_text::k208;
using tool_text::k211;

const std::string kWarning = tool_text::warning_line("SONG.MML", 3);

// One error report with the "\n→ rest\n" pointer, for SONG.MML line 3.
std::string report(int code, const std::string& message, const std::string& echo,
                   const std::string& rest) {
  return tool_text::error_right("SONG.MML", 3, code, message, echo, rest);
}

// The text of 204 depends on the whole note count, so a row that runs with 96 instead of 128 needs
// its own message.
std::string below_1(int whole_note_count) {
  return tool_text::k204(whole_note_count);
}

// What one call left behind. Warnings and errors share err in the order they were written, which
// lets a row expect a warning followed by an error.
struct Read {
  ResultCode code;
  BraceSuffix suffix;
  std::string rest;  // the line from where the suffix ended
  std::string err;
};

// Reads the suffix after the line's first '}'.
Read read(const std::string& line, bool continuous = false, uint8_t whole_note_count = 128,
          uint8_t default_note_count = 32) {
  Read r;
  // Every line in the tables has a '}'. Without one, npos + 1 would wrap to 0 and the read would
  // start at the head of the line.
  size_t pos = line.find('}') + 1;
  FileSettings settings;
  settings.whole_note_count = whole_note_count;
  settings.default_note_count = default_note_count;
  CaptureSink err;
  Diagnostics diagnostics;
  // The sink receives Shift_JIS bytes, so the expected messages must be in that encoding too, down
  // to the arrow, which is 81 A8.
  diagnostics.console = Console{&err, Charset::SHIFT_JIS};
  diagnostics.base_name = "SONG.MML";
  diagnostics.line_number = 3;
  // The call moves pos past what it has read, so the rest of the line can be cut only afterwards.
  // A pos equal to the line's size gives an empty rest.
  r.code =
      read_brace_suffix(line, line.find('{'), pos, continuous, settings, r.suffix, diagnostics);
  r.err = err.text();
  r.rest = line.substr(pos);
  return r;
}

// Counts the places where the warning marker starts. Each search resumes one byte after the last
// hit, so no marker is counted twice.
size_t warnings(const std::string& err) {
  size_t n = 0;
  for (size_t at = err.find("Warning : "); at != std::string::npos;
       at = err.find("Warning : ", at + 1)) {
    ++n;
  }
  return n;
}

// The two note counts come last because they have defaults: a row names them only when it needs
// something other than 128 and 32.
struct LengthCase {
  std::string line;
  int count;
  int written_length;
  size_t dots;
  bool sharp;
  bool hex;
  bool length_omitted;
  size_t warnings;
  std::string rest;
  uint8_t whole_note_count = 128;
  uint8_t default_note_count = 32;
};

// A written length divides the whole note: 128 / 3 = 42 remainder 2 gives 42 and one warning.
// After '#' the number is the count itself and written_length stays 4. Each dot adds half of what
// was added before, so 32 with one dot is 32 + 16 = 48. Halving an odd value rounds down and
// warns, which leaves #1. at 1 + 0 = 1.
TEST(ReadBraceSuffix, ReadsTheLength) {
  const LengthCase cases[] = {
      {"{ce} c\n", 32, 4, 0, false, false, true, 0, " c\n"},
      {"{ce}4 c\n", 32, 4, 0, false, false, false, 0, " c\n"},
      {"{ce}4.\n", 48, 4, 1, false, false, false, 0, "\n"},
      {"{ce}8..\n", 28, 8, 2, false, false, false, 0, "\n"},  // 16 + 8 + 4
      {"{ce}3\n", 42, 3, 0, false, false, false, 1, "\n"},
      // 128 / 6 is not whole, then 21 is odd: 21 + 10.
      {"{ce}6.\n", 31, 6, 1, false, false, false, 2, "\n"},
      {"{ce}#40\n", 40, 4, 0, true, false, false, 0, "\n"},
      {"{ce}#1.\n", 1, 4, 1, true, false, false, 1, "\n"},
      {"{ce}$10\n", 8, 16, 0, false, true, false, 0, "\n"},
      {"{ce}#$FF\n", 255, 4, 0, true, true, false, 0, "\n"},
      // The digits after $hh are read and thrown away.
      {"{ce}$1020 c\n", 8, 16, 0, false, true, false, 0, " c\n"},
      {"{ce}.\n", 48, 4, 1, false, false, true, 0, "\n"},
      {"{ce} c\n", 16, 4, 0, false, false, true, 0, " c\n", 128, 16},
      {"{ce}4\n", 24, 4, 0, false, false, false, 0, "\n", 96},
      {"{ce}5\n", 19, 5, 0, false, false, false, 1, "\n", 96},
      // 128 halves to 1 over seven dots (V 255), the eighth meets the odd 1,
      // and every dot after that adds 0; all 300 are counted.
      {"{ce}#128" + std::string(300, '.') + " c\n", 255, 4, 300, true, false, false, 1, " c\n"},
  };
  for (const LengthCase& c : cases) {
    // Cut to 20 bytes so that the row with 300 dots does not flood the failure message.
    SCOPED_TRACE(c.line.substr(0, 20));
    Read r = read(c.line, false, c.whole_note_count, c.default_note_count);
    EXPECT_EQ(r.code, c.warnings > 0 ? ResultCode::WARNING : ResultCode::OK);
    EXPECT_EQ(r.suffix.count, c.count);
    EXPECT_EQ(r.suffix.written_length, c.written_length);
    EXPECT_EQ(r.suffix.dots, c.dots);
    EXPECT_EQ(r.suffix.sharp, c.sharp);
    EXPECT_EQ(r.suffix.hex, c.hex);
    EXPECT_EQ(r.suffix.length_omitted, c.length_omitted);
    EXPECT_EQ(r.rest, c.rest);
    EXPECT_EQ(warnings(r.err), c.warnings);
    // Covers rows with up to two warnings. A row with three would be compared with an empty text,
    // so this line must grow with the table.
    EXPECT_EQ(r.err, c.warnings == 1 ? kWarning : c.warnings == 2 ? kWarning + kWarning : "");
  }
}

struct FieldCase {
  std::string line;
  bool continuous;
  int delay;
  int speed;
  bool delay_given;
  bool speed_given;
  std::string rest;
};

// The delay must stay below the count, and the speed may use up exactly what the delay leaves:
// with 32 clocks, 31 is the longest delay, and after a delay of 10 a speed of 22 still fits. A
// comma alone marks its field as given but leaves the value at 1.
TEST(ReadBraceSuffix, ReadsDelayAndSpeedOfABend) {
  const FieldCase cases[] = {
      {"{ce}4,10,5\n", false, 10, 5, true, true, "\n"},
      {"{ce}4,31\n", false, 31, 1, true, false, "\n"},
      {"{ce}4,10,22\n", false, 10, 22, true, true, "\n"},  // 10 + 22 = 32
      {"{ce}4,,31\n", false, 1, 31, true, true, "\n"},
      {"{ce}4,,\n", false, 1, 1, true, true, "\n"},
      // Two fields at most: the third comma stays.
      {"{ce}4,1,2,3\n", false, 1, 2, true, true, ",3\n"},
      {"{ce}4 ,2\n", false, 1, 1, false, false, " ,2\n"},
      // A field ends at its first non-digit.
      {"{ce}4,#2\n", false, 1, 1, true, false, "#2\n"},
      {"{ce}4,2.\n", false, 2, 1, true, false, ".\n"},
      // Continuous notes have no fields: the comma stays.
      {"{cde}4,2\n", true, 1, 1, false, false, ",2\n"},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.line);
    Read r = read(c.line, c.continuous);
    // Each row writes a 4 against a whole note of 128, hence 32 clocks throughout.
    EXPECT_EQ(r.code, ResultCode::OK);
    EXPECT_EQ(r.suffix.count, 32);
    EXPECT_EQ(r.suffix.delay, c.delay);
    EXPECT_EQ(r.suffix.speed, c.speed);
    EXPECT_EQ(r.suffix.delay_given, c.delay_given);
    EXPECT_EQ(r.suffix.speed_given, c.speed_given);
    EXPECT_EQ(r.rest, c.rest);
    EXPECT_EQ(r.err, "");
  }
}

// Spells the whole report out in bytes instead of using report(), so a mistake in the shared text
// helpers cannot hide here.
TEST(ReadBraceSuffix, ReportsALongDelayWithEchoAndPointer) {
  Read r = read("'A {ce}4,40\n");
  EXPECT_EQ(r.code, ResultCode::DELAY_TOO_LONG);
  EXPECT_EQ(r.err,
            "SONG.MML    (00003)  Error 207\n Delay Count "
            "\x82\xAA\x92\xB7\x82\xB7\x82\xAC\x82\xC4 Pitch Bend "
            "\x82\xAA\x8A|\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n\n'A {ce}4,\n\x81\xA8 40\n\n");
}

struct ErrorCase {
  std::string line;
  ResultCode code;
  std::string err;
  uint8_t whole_note_count = 128;
};

// Echo and rest together make up the input line, split where the faulty number begins. A '#' or
// '$' before that number stays in the echo, except in 202, where the '#' itself opens the rest.
// The limits are tried one past the edge: a delay of 32 in 32 clocks gives 207, and a speed of 23
// after a delay of 10 gives 208, since only 22 are left.
TEST(ReadBraceSuffix, ReportsEachErrorWithItsEchoAndRest) {
  const ErrorCase cases[] = {
      {"'A {ce}$1g\n", ResultCode::BAD_HEX, report(211, k211, "'A {ce}$", "1g\n")},
      {"'A {ce}$\n", ResultCode::BAD_HEX, report(211, k211, "'A {ce}$", "\n")},
      // Nothing past the end of the line is read.
      {"'A {ce}$1", ResultCode::BAD_HEX, report(211, k211, "'A {ce}$", "1")},
      {"'A {ce}$", ResultCode::BAD_HEX, report(211, k211, "'A {ce}$", "")},
      {"'A {ce}#\n", ResultCode::NO_COUNT_AFTER_SHARP, report(202, k202, "'A {ce}", "#\n")},
      {"'A {ce}#300\n", ResultCode::NUMBER_OVER_255, report(203, k203, "'A {ce}#", "300\n")},
      // The fourth digit: 128 is read and is fine, the pending 203 stands.
      {"'A {ce}1280\n", ResultCode::NUMBER_OVER_255, report(203, k203, "'A {ce}", "1280\n")},
      // 128 by 100 warns before the pending 203 is written.
      {"'A {ce}1000\n", ResultCode::NUMBER_OVER_255,
       kWarning + report(203, k203, "'A {ce}", "1000\n")},
      // 255 is odd: 255 + 127 = 382.
      {"'A {ce}#255.\n", ResultCode::NUMBER_OVER_255,
       kWarning + report(203, k203, "'A {ce}#", "255.\n")},
      {"'A {ce}#0\n", ResultCode::COUNT_BELOW_1, report(204, below_1(128), "'A {ce}#", "0\n")},
      {"'A {ce}#0\n", ResultCode::COUNT_BELOW_1, report(204, below_1(96), "'A {ce}#", "0\n"), 96},
      // 128 / 256 = 0.
      {"'A {ce}256\n", ResultCode::COUNT_BELOW_1,
       kWarning + report(204, below_1(128), "'A {ce}", "256\n")},
      // 204 takes the place of the pending 203.
      {"'A {ce}0000\n", ResultCode::COUNT_BELOW_1, report(204, below_1(128), "'A {ce}", "0000\n")},
      // The digits start after $hh.
      {"'A {ce}$00\n", ResultCode::COUNT_BELOW_1, report(204, below_1(128), "'A {ce}$00", "\n")},
      {"'A {ce}#$00\n", ResultCode::COUNT_BELOW_1, report(204, below_1(128), "'A {ce}#$00", "\n")},
      {"'A {ce}4,256\n", ResultCode::FIELD_OVER_255, report(205, k205, "'A {ce}4,", "256\n")},
      {"'A {ce}4,1000\n", ResultCode::FIELD_OVER_255, report(205, k205, "'A {ce}4,", "1000\n")},
      {"'A {ce}4,1,256\n", ResultCode::FIELD_OVER_255, report(205, k205, "'A {ce}4,1,", "256\n")},
      {"'A {ce}4,0\n", ResultCode::FIELD_BELOW_1, report(206, k206, "'A {ce}4,", "0\n")},
      // 206 takes the place of the pending 205.
      {"'A {ce}4,0000\n", ResultCode::FIELD_BELOW_1, report(206, k206, "'A {ce}4,", "0000\n")},
      {"'A {ce}4,32\n", ResultCode::DELAY_TOO_LONG, report(207, k207, "'A {ce}4,", "32\n")},
      // count 42 after a warning; the delay of 50 does not fit.
      {"'A {ce}3,50\n", ResultCode::DELAY_TOO_LONG,
       kWarning + report(207, k207, "'A {ce}3,", "50\n")},
      {"'A {ce}4,10,23\n", ResultCode::SPEED_TOO_SLOW, report(208, k208, "'A {ce}4,10,", "23\n")},
      // The empty delay field leaves a delay of 1: 32 - 1 < 32.
      {"'A {ce}4,,32\n", ResultCode::SPEED_TOO_SLOW, report(208, k208, "'A {ce}4,,", "32\n")},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.line);
    Read r = read(c.line, false, c.whole_note_count);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
}  // namespace vodiv
