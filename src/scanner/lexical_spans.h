#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "scanner/lexical_span.h"

namespace vodiv {

// One line as the lexical reading sees it.
struct SpannedLine {
  uint64_t line_number = 0;  // from 1, as the conversion counts lines
  std::string_view text;     // the line, with its feed if it has one
  // In order; a NUMBER lies inside the COMMAND or CONSTRUCT just before it.
  const std::vector<LexicalSpan>& spans;
  bool starts_in_string = false;
  bool ends_in_string = false;
};

// What the reading carries from one stretch of lines to the next.
struct LexicalState {
  uint64_t line_number = 0;
  bool in_string = false;
  bool whole_count_set = false;  // only the file's first C with a number is the command
};

using SpannedLineSink = std::function<void(const SpannedLine&)>;

// Whether the conversion found an error in the command or construct that
// starts at this byte of this line (from 1): one whose bytes read well but
// whose figures fail.
using FailsAt = std::function<bool(uint64_t line_number, size_t column)>;

// Reads a stretch of whole lines, as read_text_lines hands it out, with the
// walker the conversion reads with, and hands each line's spans on. A
// command or construct that cannot be read is a span as far as it was
// read, and so is one that `fails_at` (when given) names; either way the
// rest of its line is left, as the conversion leaves it.
void read_lexical_spans(std::string_view lines, LexicalState& state, const SpannedLineSink& sink,
                        const FailsAt& fails_at = {});

}  // namespace vodiv
