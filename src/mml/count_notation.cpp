#include "mml/count_notation.h"

#include "mml/notes.h"

namespace vodiv {

namespace {

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

}  // namespace

DecimalNumber read_decimal(std::string_view line, size_t pos) {
  DecimalNumber number;
  while (pos < line.size() && has_class(line[pos], DIGIT)) {
    if (number.digits == 3) {
      number.fourth_digit = true;
      break;
    }
    number.value = number.value * 10 + (line[pos] - '0');
    ++number.digits;
    ++pos;
  }
  return number;
}

int read_hex_pair(std::string_view line, size_t pos) {
  if (pos + 1 >= line.size()) {
    return -1;
  }
  const int high = hex_digit_value(line[pos]);
  const int low = hex_digit_value(line[pos + 1]);
  if (high < 0 || low < 0) {
    return -1;
  }
  return high * 16 + low;
}

Clocks length_to_clocks(int16_t number, bool divide, uint8_t whole_note_count, size_t dots) {
  Clocks clocks;
  clocks.value = number;
  if (divide && number > 0) {
    if (whole_note_count % number != 0) {
      ++clocks.warnings;
    }
    clocks.value = static_cast<int16_t>(whole_note_count / number);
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

size_t count_dots(std::string_view line, size_t pos) {
  size_t dots = 0;
  while (pos + dots < line.size() && line[pos + dots] == '.') {
    ++dots;
  }
  return dots;
}

}  // namespace vodiv
