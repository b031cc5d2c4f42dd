#pragma once

#include <cstddef>
#include <string_view>

#include "brace/brace.h"

namespace vodiv {

// expand_brace in three phases (notes, suffix, output), each reporting what
// it finds exactly. Every construct that warns or fails goes this way.
ResultCode expand_brace_cold(std::string_view line, size_t& read_pos, OutputLine& output_line,
                             const FileSettings& settings, Diagnostics& diagnostics);

}  // namespace vodiv
