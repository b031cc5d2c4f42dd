#include "host/shift_jis_encode.h"

#include <array>

namespace vodiv {

namespace {

// The length of the well-formed UTF-8 sequence at pos, or 0.
size_t utf8_length(std::string_view text, size_t pos) {
  const auto byte = [&](size_t at) { return static_cast<uint8_t>(text[at]); };
  const uint8_t lead = byte(pos);
  size_t length = 0;
  uint8_t low = 0x80;
  uint8_t high = 0xBF;
  if (lead < 0x80) {
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (pos + length > text.size() || byte(pos + 1) < low || byte(pos + 1) > high) {
    return 0;
  }
  for (size_t at = pos + 2; at < pos + length; ++at) {
    if (byte(at) < 0x80 || byte(at) > 0xBF) {
      return 0;
    }
  }
  return length;
}

// JIS X 0208 reads these bytes as other characters than code page 932 does:
// text decoded by a JIS-based reader comes back to the file's own bytes, as
// the code page's writers on every system make them.
struct JisForm {
  std::string_view utf8;
  std::string_view shift_jis;
};

constexpr std::array<JisForm, 9> kJisForms = {{
    {"\xC2\xA2", "\x81\x91"},      // cent sign
    {"\xC2\xA3", "\x81\x92"},      // pound sign
    {"\xC2\xA5", "\x5C"},          // yen sign
    {"\xC2\xAC", "\x81\xCA"},      // not sign
    {"\xE2\x80\x94", "\x81\x5C"},  // em dash
    {"\xE2\x80\x96", "\x81\x61"},  // double vertical line
    {"\xE2\x80\xBE", "\x7E"},      // overline
    {"\xE2\x88\x92", "\x81\x7C"},  // minus sign
    {"\xE3\x80\x9C", "\x81\x60"},  // wave dash
}};

}  // namespace

std::string utf8_to_shift_jis(std::string_view text, std::vector<EncodedCharacter>* characters) {
  std::string out;
  out.reserve(text.size());
  if (characters != nullptr) {
    characters->clear();
  }
  CodePage932Encoder encoder;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t length = utf8_length(text, pos);
    const size_t before = out.size();
    if (length == 1) {
      out += text[pos];
    } else if (length == 0) {
      out += kUnheldCharacter;
    } else {
      const std::string_view character = text.substr(pos, length);
      char bytes[2];
      const size_t size = encoder.encode(character, bytes);
      if (size > 0) {
        out.append(bytes, size);
      } else {
        out += kUnheldCharacter;
        for (const JisForm& form : kJisForms) {
          if (form.utf8 == character) {
            out.back() = form.shift_jis[0];
            out.append(form.shift_jis.substr(1));
            break;
          }
        }
      }
    }
    const size_t taken = length == 0 ? 1 : length;
    if (characters != nullptr) {
      characters->push_back(
          EncodedCharacter{static_cast<uint8_t>(taken), static_cast<uint8_t>(out.size() - before)});
    }
    pos += taken;
  }
  return out;
}

}  // namespace vodiv
