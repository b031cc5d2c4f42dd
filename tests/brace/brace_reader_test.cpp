#include "brace/brace_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/byte_doubles.h"
#include "support/tool_texts.h"

namespace vodiv {
namespace {

// The notes of the body.
namespace body {

using tool_text::k200;
using tool_text::k201;

// One report with the "\n→ rest\n" pointer, for SONG.MML line 12.
std::string report(int code, const std::string& message, const std::string& echo,
                   const std::string& rest) {
  return tool_text::error_right("SONG.MML", 12, code, message, echo, rest);
}

// A key signature written as seven marks for a to g: '+', '-' or '.'.
KeySignature key(const char* marks) {
  KeySignature ks;
  for (size_t i = 0; i < 7; ++i) {
    ks.entries[i] = marks[i] == '+' ? 1 : marks[i] == '-' ? -1 : 0;
  }
  return ks;
}

struct Read {
  ResultCode code;
  BraceNotes notes;
  size_t body_end = 0;
  std::string err;
};

Read read(std::string_view line, const KeySignature& ks = KeySignature{}) {
  Read r;
  CaptureSink err;
  Diagnostics diagnostics;
  diagnostics.console = Console{&err, Charset::SHIFT_JIS};
  diagnostics.base_name = "SONG.MML";
  diagnostics.line_number = 12;
  FileSettings settings;
  settings.key_signature = ks;
  // What the suffix and the output make of the notes is left to their own tests.
  BraceReading reading = read_brace(line, line.find('{'), &settings);
  if (reading.notes.note_count >= 2 && reading.body_end < line.size() &&
      line[reading.body_end] == '}') {
    reading.failed = false;
  }
  r.code = report_brace(reading, line, diagnostics);
  r.notes = reading.notes;
  r.body_end = reading.body_end;
  r.err = err.text();
  return r;
}

std::vector<std::string> texts(const NoteTokenList& tokens) {
  std::vector<std::string> all;
  for (size_t i = 0; i < tokens.size(); ++i) {
    all.emplace_back(tokens[i]);
  }
  return all;
}

struct BodyCase {
  const char* line;
  const char* key;
  std::vector<std::string> tokens;
  int start_pitch;
  int end_pitch;
  size_t note_count;
  size_t last_note_token;
};

TEST(ReadBraceBody, CutsTokensAndSetsPitches) {
  const BodyCase cases[] = {
      {"{c>e}4\n", ".......", {"c", ">e"}, 0, 16, 2, 1},
      {"{b>c}4\n", ".......", {"b", ">c"}, 11, 12, 2, 1},
      {"{c<<e}4\n", ".......", {"c", "<<e"}, 0, -20, 2, 1},
      // A mark before the first note only goes into its token.
      {"{>ce}4\n", ".......", {">c", "e"}, 0, 4, 2, 1},
      // A mark after the second note changes no pitch.
      {"{ce>g}4\n", ".......", {"c", "e", ">g"}, 0, 4, 3, 2},
      {"{c+de-f}4\n", ".......", {"c+", "d", "e-", "f"}, 1, 2, 4, 3},
      {"{c-e}4\n", ".......", {"c-", "e"}, -1, 4, 2, 1},
      // Accidentals on the third note change neither pitch.
      {"{cde+}4\n", ".......", {"c", "d", "e+"}, 0, 2, 3, 2},
      {"{fg}4\n", ".....+.", {"f", "g"}, 6, 7, 2, 1},
      {"{f=g}4\n", ".....+.", {"f=", "g"}, 5, 7, 2, 1},
      {"{f+g}4\n", ".....+.", {"f+", "g"}, 7, 7, 2, 1},
      {"{f==g}4\n", ".....+.", {"f==", "g"}, 4, 7, 2, 1},
      // '=' on the second note takes back that note's own entry.
      {"{cf=}4\n", ".....+.", {"c", "f="}, 0, 5, 2, 1},
      // Entry 0 is a: 9 - 1.
      {"{ga}4\n", "-......", {"g", "a"}, 7, 8, 2, 1},
      // Trailing marks are a token of their own, after the last note's token.
      {"{ce<}4\n", ".......", {"c", "e", "<"}, 0, 4, 2, 1},
      {"{ce<+<}4\n", ".......", {"c", "e", "<+", "<"}, 0, 5, 2, 1},
      // The '+' comes while one note is counted; e is cut after it.
      {"{c>+e}4\n", ".......", {"c", ">+", "e"}, 1, 16, 2, 2},
  };
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.line);
    Read r = read(c.line, key(c.key));
    EXPECT_EQ(r.code, ResultCode::OK);
    EXPECT_EQ(texts(r.notes.tokens), c.tokens);
    EXPECT_EQ(r.notes.start_pitch, c.start_pitch);
    EXPECT_EQ(r.notes.end_pitch, c.end_pitch);
    EXPECT_EQ(r.notes.note_count, c.note_count);
    EXPECT_EQ(r.notes.continuous, c.note_count > 2);
    EXPECT_EQ(r.notes.last_note_token, c.last_note_token);
    EXPECT_EQ(r.body_end, std::string(c.line).find('}'));
    EXPECT_EQ(r.err, "");
  }
}

TEST(ReadBraceBody, ReportsABadNoteWithEchoAndPointer) {
  Read r = read("'A {ce x}\n");
  EXPECT_EQ(r.code, ResultCode::BAD_NOTE_IN_BRACE);
  EXPECT_EQ(r.err,
            "SONG.MML    (00012)  Error 200\n "
            "{} \x92\x86\x82\xC9\x8BK\x92\xE8\x8AO\x82\xCC\x89\xB9\x95\x84\x82\xAA\x82\xA0\x82\xE8"
            "\x82\xDC\x82\xB7\n\n'A {ce\n\x81\xA8  x}\n\n");
}

struct ErrorCase {
  std::string line;
  ResultCode code;
  std::string err;
};

TEST(ReadBraceBody, ReportsBadAndMissingNotes) {
  const ErrorCase cases[] = {
      // 200 at the space, then 201 through the space.
      {"'A {c+ d}\n", ResultCode::TOO_FEW_NOTES,
       report(200, k200, "'A {c+", " d}\n") + report(201, k201, "'A {c+ ", "d}\n")},
      {"'A {c}4\n", ResultCode::TOO_FEW_NOTES, report(201, k201, "'A {c}", "4\n")},
      {"'A {>} c\n", ResultCode::TOO_FEW_NOTES, report(201, k201, "'A {>}", " c\n")},
      // Two notes were counted, so no 201.
      {"'A {ceG}\n", ResultCode::BAD_NOTE_IN_BRACE, report(200, k200, "'A {ce", "G}\n")},
      // A two-byte character is cut between its bytes, never decoded.
      {"'A {c\x82\xA0g}\n", ResultCode::TOO_FEW_NOTES,
       report(200, k200, "'A {c", "\x82\xA0g}\n") + report(201, k201, "'A {c\x82", "\xA0g}\n")},
      // The line feed is the bad character: the 201 echo takes it along.
      {"'A {c\n", ResultCode::TOO_FEW_NOTES,
       report(200, k200, "'A {c", "\n") + report(201, k201, "'A {c\n", "")},
      // A last line with no line feed: the echo is the whole line, the rest empty.
      {"'A {c", ResultCode::TOO_FEW_NOTES,
       report(200, k200, "'A {c", "") + report(201, k201, "'A {c", "")},
      {"'A {ce", ResultCode::BAD_NOTE_IN_BRACE, report(200, k200, "'A {ce", "")},
      {"'A {ce>", ResultCode::BAD_NOTE_IN_BRACE, report(200, k200, "'A {ce>", "")},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.line);
    Read r = read(c.line);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(ReadBraceBody, CountsManyNotesWithoutWrapping) {
  for (size_t n : {256u, 300u}) {
    SCOPED_TRACE(n);
    // Built by appending: GCC 12 at -O3 sees a false overlap in "{" + std::string(...).
    std::string line = "{";
    line.append(n, 'c');
    line += "}4\n";
    Read r = read(line);
    EXPECT_EQ(r.code, ResultCode::OK);
    EXPECT_EQ(r.notes.note_count, n);
    EXPECT_EQ(r.notes.tokens.size(), n);
    EXPECT_EQ(r.notes.last_note_token, n - 1);
    EXPECT_TRUE(r.notes.continuous);
    EXPECT_EQ(r.body_end, n + 1);
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace body

// The length, delay and speed after the body.
namespace suffix {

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

std::string below_1(int whole_note_count) {
  return tool_text::k204(whole_note_count);
}

struct Read {
  ResultCode code;
  BraceSuffix suffix;
  std::string rest;  // the line from where the suffix ended
  std::string err;
};

// Reads the construct and reports what its suffix raised: a fault of the
// output, once the suffix is read whole, is left to the output's tests.
Read read(const std::string& line, uint8_t whole_note_count = 128,
          uint8_t default_note_count = 32) {
  Read r;
  FileSettings settings;
  settings.whole_note_count = whole_note_count;
  settings.default_note_count = default_note_count;
  CaptureSink err;
  Diagnostics diagnostics;
  diagnostics.console = Console{&err, Charset::SHIFT_JIS};
  diagnostics.base_name = "SONG.MML";
  diagnostics.line_number = 3;
  BraceReading reading = read_brace(line, line.find('{'), &settings);
  if (reading.end_pos != 0) {
    reading.failed = false;
  }
  r.code = report_brace(reading, line, diagnostics);
  r.suffix = reading.suffix;
  r.err = err.text();
  r.rest = reading.end_pos != 0 ? line.substr(reading.end_pos) : "";
  return r;
}

size_t warnings(const std::string& err) {
  size_t n = 0;
  for (size_t at = err.find("Warning : "); at != std::string::npos;
       at = err.find("Warning : ", at + 1)) {
    ++n;
  }
  return n;
}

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
    SCOPED_TRACE(c.line.substr(0, 20));
    Read r = read(c.line, c.whole_note_count, c.default_note_count);
    EXPECT_EQ(r.code, c.warnings > 0 ? ResultCode::WARNING : ResultCode::OK);
    EXPECT_EQ(r.suffix.count, c.count);
    EXPECT_EQ(r.suffix.written_length, c.written_length);
    EXPECT_EQ(r.suffix.dots, c.dots);
    EXPECT_EQ(r.suffix.sharp, c.sharp);
    EXPECT_EQ(r.suffix.hex, c.hex);
    EXPECT_EQ(r.suffix.length_omitted, c.length_omitted);
    EXPECT_EQ(r.rest, c.rest);
    EXPECT_EQ(warnings(r.err), c.warnings);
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
    Read r = read(c.line);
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
    Read r = read(c.line, c.whole_note_count);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace suffix

}  // namespace
}  // namespace vodiv
