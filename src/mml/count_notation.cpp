/*
 * Reads the two-digit hexadecimal numbers of the count notation, in either letter case.
 */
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

int read_hex_pair(std::string_view line, size_t pos) {
  if (pos + 1 >= line.size()) {
    return -1;
  }
  const int high = hex_digit_value(line[pos]);
  const int low = hex_digit_value(line[pos + 1]);
  if (high < 0 || low < 0) {
    return -1;
  }
  // Both digits are 0 to 15 here: "7f" gives 7 * 16 + 15 = 127.
  return high * 16 + low;
}

}  // namespace vodiv
