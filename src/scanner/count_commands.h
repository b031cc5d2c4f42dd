#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mml/output_line.h"
#include "scanner/lexing.h"
#include "scanner/scanner.h"

namespace vodiv {

// A C or l command as written, read from its letter on: the one reading of
// both for the conversion and the light pass.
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

// "C" and what follows it: "$" and a hexadecimal pair, or decimal digits.
CommandNumber read_whole_note_number(std::string_view text, size_t letter_pos);

// "l", an optional "#", the number as for C, then dots; "l#" alone is 0.
CommandNumber read_length_number(std::string_view text, size_t letter_pos);

// Each command starts at read_pos, copies the bytes it takes to the output
// line unchanged and moves read_pos past them, or reports its error and
// returns the code.

// "C" with a number sets the whole-note count, once per file.
ResultCode take_whole_note_command(Scanner& scanner, LineText& line, size_t& read_pos,
                                   OutputLine& output_line);

// "l" sets the default note length.
ResultCode take_length_command(Scanner& scanner, LineText& line, size_t& read_pos,
                               OutputLine& output_line);

}  // namespace vodiv
