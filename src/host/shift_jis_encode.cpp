#include "host/shift_jis_encode.h"

#include <array>

#include "host/utf8.h"

namespace vodiv {

namespace {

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
    characters->reserve(text.size());  // at most one for each byte
  }
  CodePage932Encoder encoder;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t length = utf8_sequence_length(text, pos);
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
