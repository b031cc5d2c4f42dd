#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "brace/brace.h"
#include "diag/report.h"
#include "diag/result_code.h"
#include "host/text_file.h"

namespace vodiv {

enum ScanState : uint8_t {
  LINE_TOP = 0,   // outside a part's MML
  IN_PART = 1,    // after a part header, to the end of the line
  IN_STRING = 2,  // inside a quoted string, which may run over several lines
};

// +1 sharp, -1 flat, 0 natural; entry 0 is the note a, entry 6 the note g.
struct KeySignature {
  std::array<int8_t, 7> entries{};
};

// The settings that hold for the whole file, across lines and parts.
struct FileSettings {
  BendMode bend_mode = BEND_SEMITONE;
  uint8_t whole_note_count = 128;
  uint8_t default_note_count = 32;
  bool whole_count_set = false;
  KeySignature key_signature;
};

// Everything the scanner keeps from one line to the next.
struct Scanner {
  ScanState state = LINE_TOP;
  FileSettings settings;
  uint64_t line_number = 0;
  ResultCode scan_result = ResultCode::OK;
  std::string output_line;
  std::string digit_buffer;
};

// Converts one source line (with its line feed, if it has one) into
// scanner.output_line. Returns the error that stopped it, or else the result
// recorded so far (0, or 101 once a warning was written).
ResultCode scan_line(Scanner& scanner, std::string_view line, std::string_view base_name,
                     const Console& console);

// Converts the whole source into the intermediate file.
ResultCode preprocess_file(TextReader& source, TextWriter& intermediate, std::string_view base_name,
                           const Console& console);

}  // namespace vodiv
