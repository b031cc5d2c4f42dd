#pragma once

#include <cstddef>
#include <string_view>

#include "mml/output_line.h"
#include "scanner/scanner.h"

namespace vodiv {

// Each command starts at read_pos, copies the bytes it takes to the output
// line unchanged and moves read_pos past them, or reports its error and
// returns the code.

// "C" with a number sets the whole-note count, once per file.
ResultCode take_whole_note_command(Scanner& scanner, std::string_view line, size_t& read_pos,
                                   OutputLine& output_line);

// "l" sets the default note length.
ResultCode take_length_command(Scanner& scanner, std::string_view line, size_t& read_pos,
                               OutputLine& output_line);

// "{+...}", "{-...}" or "{=...}" sets key-signature entries. It only moves
// read_pos: its bytes go on with the line's unchanged run.
void take_key_signature(Scanner& scanner, std::string_view line, size_t& read_pos);

}  // namespace vodiv
