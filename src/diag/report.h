#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "diag/result_code.h"

namespace vodiv {

// How the tool's own texts are written; echoed source text is never converted.
enum class Charset : uint8_t { SHIFT_JIS, UTF8 };

// Where diagnostics (or the banner and usage) go.
struct Console {
  std::FILE* stream;
  Charset charset;
};

// Where in the source a diagnostic was found.
struct SourcePlace {
  std::string_view base_name;
  uint64_t line_number;
};

enum class PointerForm : uint8_t {
  RIGHT,  // "\n→ rest\n": the rest stands on its own line
  LEFT,   // "←\n   rest\n": the arrow follows the echo
};

// The tool's own text, converted to the console's character set.
void write_own_text(const Console& console, std::string_view text);

// Codes 102 to 106: the message alone, no line break.
void report_plain(const Console& console, ResultCode code);

// One warning line (101).
void report_warning(const Console& console, const SourcePlace& place);

// An error header alone, as for 107.
void report_error_header(const Console& console, const SourcePlace& place, ResultCode code,
                         int whole_note_count);

// A source error: header, echo and pointer line.
void report_source_error(const Console& console, const SourcePlace& place, ResultCode code,
                         std::string_view echo, PointerForm form, std::string_view rest,
                         int whole_note_count = 0);

}  // namespace vodiv
