#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vodiv {

// What the page marks in one line of the song, in bytes of the line.

// A construct, shown as a link; constructs do not overlap.
struct ConstructMark {
  size_t start = 0;
  size_t end = 0;
  std::string open;  // the opening tag of its mark
  std::string_view close;
};

// The stretch a diagnostic points at, underlined; an empty one underlines
// the byte it points before. The title says the message.
struct FlagMark {
  size_t start = 0;
  size_t end = 0;
  bool error = false;
  std::string title;
};

struct LineMarks {
  std::vector<ConstructMark> constructs;  // in the order of the line
  std::vector<FlagMark> flags;
};

// Appends the line's Shift_JIS text, decoded and escaped, with its marks;
// a flag past the line's end underlines its last byte.
void append_marked_line(std::string& out, std::string_view text, const LineMarks& marks);

}  // namespace vodiv
