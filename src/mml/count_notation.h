#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mml/notes.h"

namespace vodiv {

// Up to three decimal digits, as the count notation writes them.
struct DecimalNumber {
  size_t digits = 0;          // how many were read, 0 to 3
  int value = 0;              // 0 to 999
  bool fourth_digit = false;  // a fourth digit follows the third, unread
};

// The digit at pos as 0 to 9, or a value above 9 when there is none.
inline unsigned digit_at(std::string_view line, size_t pos) {
  return pos < line.size() ? static_cast<unsigned>(static_cast<uint8_t>(line[pos]) - '0') : 10;
}

// Unrolled: a count has one or two digits nearly always.
inline DecimalNumber read_decimal(std::string_view line, size_t pos) {
  DecimalNumber number;
  const unsigned first = digit_at(line, pos);
  if (first > 9) {
    return number;
  }
  const unsigned second = digit_at(line, pos + 1);
  if (second > 9) {
    return DecimalNumber{1, static_cast<int>(first), false};
  }
  const unsigned third = digit_at(line, pos + 2);
  if (third > 9) {
    return DecimalNumber{2, static_cast<int>(first * 10 + second), false};
  }
  return DecimalNumber{3, static_cast<int>(first * 100 + second * 10 + third),
                       digit_at(line, pos + 3) <= 9};
}

// The value of "hh" at pos, 0 to 255; -1 when either byte is not a hex digit
// or lies past the end of the line.
int read_hex_pair(std::string_view line, size_t pos);

// The number of the count notation: '$' and a hexadecimal pair, or up to
// three decimal digits; what stands before it ('#') and after it (dots) is
// read by the command that takes it.
struct CountNumber {
  bool hex = false;
  bool bad_hex = false;  // '$' without two hexadecimal digits
  int hex_value = 0;
  DecimalNumber digits;  // when not hex
  size_t end = 0;        // just past the pair, bad or not, or the digits
};

inline CountNumber read_count_number(std::string_view line, size_t pos) {
  CountNumber number;
  if (pos < line.size() && line[pos] == '$') {
    number.hex = true;
    number.hex_value = read_hex_pair(line, pos + 1);
    number.bad_hex = number.hex_value < 0;
    number.end = pos + 3;
    return number;
  }
  number.digits = read_decimal(line, pos);
  number.end = pos + number.digits.digits;
  return number;
}

// A duration in clocks, and how many warnings working it out raised.
struct Clocks {
  int16_t value = 0;
  unsigned warnings = 0;
};

// The one rule of lengths and dots. A length number (divide set) stands for
// whole_note_count / number clocks, with a warning when that does not come
// out even; a number after '#' is clocks already. Each dot then adds half of
// the previous addition, with a warning whenever an odd half is cut.
inline Clocks length_to_clocks(int16_t number, bool divide, uint8_t whole_note_count, size_t dots) {
  Clocks clocks;
  clocks.value = number;
  if (divide && number > 0) {
    // 16-bit values: a division of that width is the quickest.
    const auto whole = static_cast<uint16_t>(whole_note_count);
    const auto length = static_cast<uint16_t>(number);
    clocks.warnings = whole % length != 0 ? 1 : 0;
    clocks.value = static_cast<int16_t>(whole / length);
  }
  if (dots == 0) {
    return clocks;
  }
  int16_t half = clocks.value;
  // Once the half is 0 further dots change nothing and warn of nothing.
  for (size_t dot = 0; dot < dots && half != 0; ++dot) {
    if (half % 2 != 0) {
      ++clocks.warnings;
    }
    half = static_cast<int16_t>(half / 2);
    clocks.value = static_cast<int16_t>(clocks.value + half);
  }
  return clocks;
}

// How many '.' follow at pos.
inline size_t count_dots(std::string_view line, size_t pos) {
  size_t dots = 0;
  while (pos + dots < line.size() && line[pos + dots] == '.') {
    ++dots;
  }
  return dots;
}

}  // namespace vodiv
