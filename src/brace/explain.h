#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "brace/brace.h"
#include "brace/brace_output.h"

namespace vodiv {

// Why a construct expanded as it did: the same phases as the conversion,
// read again with nothing reported, and the figures they worked with.
struct BraceExplanation {
  bool expands = false;  // false when the construct raises an error instead
  size_t end_pos = 0;    // the first byte after the suffix
  BraceNotes notes;      // its tokens point into the line
  BraceSuffix suffix;
  int undotted_clocks = 0;  // the length before its dots
  BendMode bend_mode = BEND_SEMITONE;
  BendFigures bend;            // two notes
  size_t sharing_tokens = 0;   // continuous notes: the tokens that take a share
  ShareSplit split;            // continuous notes
  std::vector<size_t> shares;  // continuous notes, one for each sharing token
};

// Explains the construct whose '{' stands at brace_pos in `line`, read with
// the settings it was expanded with.
BraceExplanation explain_brace(std::string_view line, size_t brace_pos,
                               const FileSettings& settings);

}  // namespace vodiv
