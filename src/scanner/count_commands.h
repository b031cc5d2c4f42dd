#pragma once

#include <cstddef>
#include <string_view>

#include "diag/report.h"
#include "scanner/scanner.h"

namespace vodiv {

// Each command starts at read_pos, copies the bytes it takes to the output
// line unchanged and moves read_pos past them, or reports its error and
// returns the code. A warning sets scanner.scan_result to 101.

// "C" with a number sets the whole-note count, once per file.
ResultCode take_whole_note_command(Scanner& scanner, std::string_view line, size_t& read_pos,
                                   std::string_view base_name, const Console& console);

// "l" sets the default note length.
ResultCode take_length_command(Scanner& scanner, std::string_view line, size_t& read_pos,
                               std::string_view base_name, const Console& console);

// "{+...}", "{-...}" or "{=...}" sets key-signature entries.
void take_key_signature(Scanner& scanner, std::string_view line, size_t& read_pos);

}  // namespace vodiv
