#pragma once

#include <cstddef>
#include <string_view>

#include "mml/settings.h"

namespace vodiv {

// The values a field may take, from low to high; none when high < low.
struct FieldRange {
  int low = 1;
  int high = 0;
  bool empty() const { return high < low; }
};

// One piece of a suffix: where it stands and the value in force.
struct SuffixField {
  bool written = false;  // the length: any byte of it; delay and speed: their comma
  size_t start = 0;      // after the '}', or after the field's comma
  size_t end = 0;
  int value = 0;       // the length in clocks (0 when it does not convert), or the
                       // delay or speed written, else their default of 1
  FieldRange allowed;  // what it may be while the other two stay as they are
};

// A construct's suffix and the range of each of its fields in their place,
// with the settings in force. Positions are offsets in the line.
struct SuffixLimits {
  bool readable = false;  // the bytes read as a construct; nothing below holds otherwise
  bool continuous = false;
  size_t brace_pos = 0;
  size_t body_end = 0;  // the '}'
  size_t end_pos = 0;   // just past the suffix
  SuffixField length;   // in clocks; a continuous construct has no other field
  SuffixField delay;
  SuffixField speed;
  int rate = -1;       // two notes and a length that converts: the rate now
  size_t sharing = 0;  // continuous notes: the tokens that take a share
};

// Reads the construct whose '{' stands at brace_pos as the conversion
// would with these settings, and works out the range of each field from
// the rate (two notes) or the shares (continuous notes). The delay and the
// speed have a range only when the length converts.
SuffixLimits suffix_limits(std::string_view line, size_t brace_pos, const FileSettings& settings);

// The value in the range nearest to `value`; the range may not be empty.
inline int nearest_fit(const FieldRange& range, int value) {
  return value < range.low ? range.low : value > range.high ? range.high : value;
}

}  // namespace vodiv
