/*
 * Escapes text for HTML and SVG. Bytes are made valid UTF-8 first, so the loop can go byte by byte
 * and copy multi-byte characters unchanged; song text is decoded from Shift_JIS beforehand.
 */
#include "check/markup.h"

#include "check/json.h"
#include "host/charset.h"

namespace vodiv {

namespace {

// A control character may not stand in a page, so it is shown by its
// picture (U+2400 onwards); a C1 control as the replacement character.
void append_control(std::string& out, unsigned char code) {
  // Encoded by hand as three UTF-8 bytes: 0x1B gives U+241B, written E2 90 9B.
  const unsigned picture = code == 0x7F ? 0x2421 : 0x2400 + code;
  out += static_cast<char>(0xE0 | (picture >> 12));
  out += static_cast<char>(0x80 | ((picture >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (picture & 0x3F));
}

// U+0080 to U+009F are encoded as C2 followed by 80 to 9F, hence the bound of A0.
bool is_c1_control(std::string_view text, size_t pos) {
  return static_cast<unsigned char>(text[pos]) == 0xC2 && pos + 1 < text.size() &&
         static_cast<unsigned char>(text[pos + 1]) < 0xA0;
}

}  // namespace

void append_escaped(std::string& out, std::string_view text) {
  const std::string valid = to_valid_utf8(text);
  for (size_t pos = 0; pos < valid.size(); ++pos) {
    const char character = valid[pos];
    const auto code = static_cast<unsigned char>(character);
    if (character == '&') {
      out += "&amp;";
    } else if (character == '<') {
      out += "&lt;";
    } else if (character == '>') {
      out += "&gt;";
    } else if (character == '"') {
      out += "&quot;";
    } else if (character == '\'') {
      out += "&#39;";
    } else if ((code < 0x20 && character != '\t' && character != '\n') || code == 0x7F) {
      append_control(out, code);
    } else if (is_c1_control(valid, pos)) {
      out += "\xEF\xBF\xBD";
      // Steps over the second byte too, which would otherwise be copied as a stray continuation
      // byte.
      ++pos;
    } else {
      out += character;
    }
  }
}

void append_song_text(std::string& out, std::string_view shift_jis) {
  append_escaped(out, shift_jis_to_utf8_replacing(shift_jis));
}

}  // namespace vodiv
