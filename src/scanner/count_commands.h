#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mml/count_notation.h"
#include "mml/line_text.h"
#include "mml/output_line.h"
#include "mml/result_code.h"
#include "mml/settings.h"
#include "scanner/scanner.h"

namespace vodiv {

// The number of a C or l command as written, read from its letter on.
struct CommandNumber {
  bool taken = false;         // false: no number follows, and the letter is ordinary text
  bool bad_hex = false;       // '$' without two hexadecimal digits (211)
  bool fourth_digit = false;  // a fourth decimal digit, which is not read (203)
  bool sharp = false;         // l#: the number counts clocks
  int16_t value = 0;
  size_t dots = 0;
  size_t end = 0;  // past the number and the dots (past the '$' pair when it is bad)

  // Where a report of the command's fault ends: a fourth digit is shown.
  size_t fault_end() const { return fourth_digit ? end + 1 : end; }
};

// What a C or l command is judged to be.
struct CommandVerdict {
  Verdict verdict = Verdict::PASSED_OVER;
  ResultCode code = ResultCode::OK;  // FAILS: the error
  size_t fault_end = 0;              // FAILS: where its report ends
  Clocks clocks;  // an l judged with the settings: its length, and the warnings it raises
};

// A C or l command as the line walker read it, with its verdict: the one
// reading of both for every visitor of the walker.
struct CommandEvent {
  char letter = 'C';
  size_t start = 0;  // the letter
  size_t end = 0;    // past the number and the dots; the letter alone when passed over
  FieldSpan number;  // the number's bytes, after the '#', before the dots
  Verdict verdict = Verdict::PASSED_OVER;
  ResultCode code = ResultCode::OK;  // FAILS: the error
  size_t fault_end = 0;              // FAILS: where its report ends
  CommandNumber read;
  Clocks clocks;  // an l read with the settings: its length, and the warnings it raises
};

// "C" and what follows it: "$" and a hexadecimal pair, or decimal digits.
// The one rule of when it fails: a bad pair (211), a fourth digit or a
// number over 255 (203). Whether a C is the command at all (only the
// file's first one with a number is) is the walker's to say.
CommandEvent read_whole_note_command(std::string_view text, size_t letter_pos);

// The one rule of when an l fails, for a number already read: a bad pair
// (211) or a fourth digit (203) by its bytes alone, and, with the whole-note
// count in force when that is known, a length over 255 clocks (203).
CommandVerdict judge_length(const CommandNumber& number, const uint8_t* whole_note_count);

// "l", an optional "#", the number as for C, then dots; "l#" alone is 0.
// Judged with the settings when they are known.
CommandEvent read_length_command(std::string_view text, size_t letter_pos,
                                 const FileSettings* settings);

// What a taken command sets.
inline void apply_command(const CommandEvent& event, FileSettings& settings) {
  if (event.letter == 'C') {
    settings.whole_note_count = static_cast<uint8_t>(event.read.value);
    settings.whole_count_set = true;
  } else {
    settings.default_note_count = static_cast<uint8_t>(event.clocks.value);
  }
}

// Whether the conversion has anything to report of a command.
inline bool reports(const CommandEvent& event) {
  return event.verdict == Verdict::FAILS || event.clocks.warnings != 0;
}

// The conversion's part of a command the walker read: sets what it sets and
// reports its warnings, or reports its error, echoing the line converted so
// far, and returns the code. Its bytes pass to the output unchanged.
ResultCode convert_command(Scanner& scanner, LineText& line, const CommandEvent& event,
                           const OutputLine& output_line);

}  // namespace vodiv
