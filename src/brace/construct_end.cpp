#include <string_view>

#include "brace/brace.h"
#include "mml/count_notation.h"
#include "mml/notes.h"

namespace vodiv {

namespace {

// Up to three digits at pos; false when a fourth follows them.
bool skip_number(std::string_view text, size_t& pos, size_t& digits) {
  const DecimalNumber number = read_decimal(text, pos);
  pos += number.digits;
  digits = number.digits;
  return !number.fourth_digit;
}

}  // namespace

size_t brace_construct_end(std::string_view text, size_t brace_pos) {
  size_t pos = brace_pos + 1;
  size_t notes = 0;
  while (pos < text.size() && text[pos] != '}') {
    if (!has_class(text[pos], NOTE_LETTER | OCTAVE_MARK | ACCIDENTAL)) {
      return std::string_view::npos;
    }
    notes += has_class(text[pos], NOTE_LETTER) ? 1 : 0;
    ++pos;
  }
  if (pos == text.size() || notes < 2) {
    return std::string_view::npos;
  }
  ++pos;
  const bool sharp = pos < text.size() && text[pos] == '#';
  pos += sharp ? 1 : 0;
  const bool hex = pos < text.size() && text[pos] == '$';
  if (hex) {
    if (read_hex_pair(text, pos + 1) < 0) {
      return std::string_view::npos;
    }
    pos += 3;
  }
  size_t digits = 0;
  if (!skip_number(text, pos, digits) || (sharp && !hex && digits == 0)) {
    return std::string_view::npos;
  }
  pos += count_dots(text, pos);
  if (notes == 2) {
    // The delay and the speed, each of which may be empty.
    for (int field = 0; field < 2 && pos < text.size() && text[pos] == ','; ++field) {
      ++pos;
      if (!skip_number(text, pos, digits)) {
        return std::string_view::npos;
      }
    }
  }
  return pos;
}

}  // namespace vodiv
