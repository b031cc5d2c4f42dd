/*
 * Turns byte columns into screen columns, resuming from the last record's start where it can.
 */
#include "check/screen_column.h"

#include <algorithm>

namespace vodiv {

namespace {

// The screen column of byte `to`, walking on from byte `from` at `screen`.
size_t walk(std::string_view line, size_t from, size_t screen, size_t to, size_t tab_stop) {
  const size_t known = std::min(to, line.size());
  for (size_t pos = from; pos < known; ++pos) {
    // With a tab stop of 8, a tab at column 10 goes to 16, and one at 8 also to 16.
    screen = line[pos] == '\t' ? (screen / tab_stop + 1) * tab_stop : screen + 1;
  }
  // If `from` is already past the line's end, only the bytes after it count.
  return screen + (to - std::max(known, from));
}

}  // namespace

ScreenSpan ScreenColumns::span(uint64_t line_number, std::string_view line, size_t column,
                               size_t end_column) {
  // A walk cannot go backwards, so an earlier column starts again from 0.
  if (line_number != line_number_ || line.data() != line_start_ || column < byte_) {
    line_number_ = line_number;
    line_start_ = line.data();
    byte_ = 0;
    screen_ = 0;
  }
  screen_ = walk(line, byte_, screen_, column, tab_stop_);
  byte_ = column;
  return ScreenSpan{screen_, walk(line, column, screen_, std::max(column, end_column), tab_stop_)};
}

}  // namespace vodiv
