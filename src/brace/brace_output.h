#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "brace/brace.h"
#include "diag/report.h"

namespace vodiv {

// Appends the expansion to output_line, or reports 207, 209 or 210 and
// leaves output_line as it was. end_pos is the first byte after the suffix.
ResultCode write_bend(std::string_view line, size_t end_pos, const BraceNotes& notes,
                      const BraceSuffix& suffix, BendMode bend_mode, std::string& output_line,
                      const SourcePlace& place, const Console& console);

ResultCode write_continuous(std::string_view line, size_t end_pos, const BraceNotes& notes,
                            const BraceSuffix& suffix, std::string& output_line,
                            const SourcePlace& place, const Console& console);

}  // namespace vodiv
