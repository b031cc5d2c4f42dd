#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vodiv {

// Up to three decimal digits, as the count notation writes them.
struct DecimalNumber {
  size_t digits = 0;          // how many were read, 0 to 3
  int value = 0;              // 0 to 999
  bool fourth_digit = false;  // a fourth digit follows the third, unread
};

// Reads the digits at pos into digit_buffer (emptied first).
DecimalNumber read_decimal(std::string_view line, size_t pos, std::string& digit_buffer);

// The value of "hh" at pos, 0 to 255; -1 when either byte is not a hex digit
// or lies past the end of the line.
int read_hex_pair(std::string_view line, size_t pos);

}  // namespace vodiv
