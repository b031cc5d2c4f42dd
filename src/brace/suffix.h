#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "brace/brace.h"
#include "diag/report.h"

namespace vodiv {

// The settings the suffix is read with.
struct SuffixSettings {
  uint8_t whole_note_count;
  uint8_t default_note_count;
};

// Reads the length, and for a bend the delay and speed, from pos (the byte
// after '}'). On success pos is left on the first byte after the suffix and
// the result is 0, or 101 after a warning.
ResultCode read_brace_suffix(std::string_view line, size_t& pos, bool continuous,
                             std::string& digit_buffer, const SuffixSettings& settings,
                             BraceSuffix& suffix, const SourcePlace& place, const Console& console);

}  // namespace vodiv
