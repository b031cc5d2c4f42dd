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

// Reads a stretch of whole lines, as read_text_lines hands it out, with the
// walker the conversion reads with, and hands each line's spans on. It
// reads the bytes alone: a command or construct that cannot be read is a
// span as far as it was read, and the rest of its line is left, as the
// conversion leaves it; whether one with readable bytes fails for its
// figures is for the conversion's diagnostics to say.
void read_lexical_spans(std::string_view lines, LexicalState& state, const SpannedLineSink& sink);

}  // namespace vodiv
