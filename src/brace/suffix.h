#pragma once

#include <cstddef>
#include <string_view>

#include "brace/brace.h"

namespace vodiv {

// Reads the length, and for a bend the delay and speed, from pos (the byte
// after '}'). On success pos is left on the first byte after the suffix and
// the result is 0, or 101 after a warning. brace_pos is where the construct
// begins, for the reports.
ResultCode read_brace_suffix(std::string_view line, size_t brace_pos, size_t& pos, bool continuous,
                             const FileSettings& settings, BraceSuffix& suffix,
                             Diagnostics& diagnostics);

}  // namespace vodiv
