/*
 * Reads decimal numbers of up to three digits and hexadecimal pairs from a line; the decimal
 * reader also hands back the digits as text.
 */
#include "scanner/count_notation.h"

namespace vodiv {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

int hex_digit_value(char c) {
  if (is_digit(c)) {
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

DecimalNumber read_decimal(std::string_view line, size_t pos, std::string& digit_buffer) {
  DecimalNumber number;
  const size_t start = pos;
  while (pos < line.size() && is_digit(line[pos])) {
    // For "1234" the value stays 123, the buffer gets "123" and the fourth digit is left unread.
    if (number.digits == 3) {
      number.fourth_digit = true;
      break;
    }
    number.value = number.value * 10 + (line[pos] - '0');
    ++number.digits;
    ++pos;
  }
  digit_buffer.assign(line.data() + start, number.digits);
  return number;
}

int read_hex_pair(std::string_view line, size_t pos) {
  // Both bytes must lie inside the line before either is read.
  if (pos + 1 >= line.size()) {
    return -1;
  }
  int high = hex_digit_value(line[pos]);
  int low = hex_digit_value(line[pos + 1]);
  if (high < 0 || low < 0) {
    return -1;
  }
  return high * 16 + low;
}

}  // namespace vodiv
