#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vodiv {

// Up to three decimal digits, as the count notation writes them.
struct DecimalNumber {
  size_t digits = 0;          // how many were read, 0 to 3
  int value = 0;              // 0 to 999
  bool fourth_digit = false;  // a fourth digit follows the third, unread
};

DecimalNumber read_decimal(std::string_view line, size_t pos);

// The value of "hh" at pos, 0 to 255; -1 when either byte is not a hex digit
// or lies past the end of the line.
int read_hex_pair(std::string_view line, size_t pos);

// A duration in clocks, and how many warnings working it out raised.
struct Clocks {
  int16_t value = 0;
  unsigned warnings = 0;
};

// The one rule of lengths and dots. A length number (divide set) stands for
// whole_note_count / number clocks, with a warning when that does not come
// out even; a number after '#' is clocks already. Each dot then adds half of
// the previous addition, with a warning whenever an odd half is cut.
Clocks length_to_clocks(int16_t number, bool divide, uint8_t whole_note_count, size_t dots);

// How many '.' follow at pos.
size_t count_dots(std::string_view line, size_t pos);

}  // namespace vodiv
