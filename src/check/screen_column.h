#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vodiv {

// Where a record stands on the screen, columns counted from 0.
struct ScreenSpan {
  size_t column = 0;
  size_t end_column = 0;
};

// The screen columns of records on Shift_JIS lines: a tab goes on to the
// next multiple of the tab stop (8 unless told), every other byte takes one column, so a
// double-byte character takes two and a half-width one one. Bytes past the end of the line take one
// each. Records come in file order, so each walk goes on from the start of the last record on the
// same line: a line with a great many records is walked about once, not once for each of them.
class ScreenColumns {
 public:
  explicit ScreenColumns(size_t tab_stop = 8) : tab_stop_(tab_stop) {}
  ScreenSpan span(uint64_t line_number, std::string_view line, size_t column, size_t end_column);

 private:
  size_t tab_stop_;
  uint64_t line_number_ = 0;
  const char* line_start_ = nullptr;
  size_t byte_ = 0;    // the start of the last record
  size_t screen_ = 0;  // its screen column
};

}  // namespace vodiv
