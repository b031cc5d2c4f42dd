#include "host/shift_jis_encode.h"

#include <array>
#include <cstdint>
#include <memory>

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

// The code page's bytes for the characters met so far, by their UTF-8
// bytes: a song repeats the few characters of its language, and asking the
// system costs far more than looking one up.
class EncodedCache {
 public:
  // The Shift_JIS of one UTF-8 character of two to four bytes.
  std::string_view encode(std::string_view character) {
    uint32_t key = 0;
    for (const char byte : character) {
      key = key << 8 | static_cast<unsigned char>(byte);
    }
    Entry& entry = entries_[(key ^ key >> 11) % entries_.size()];
    if (entry.key != key) {
      entry.key = key;
      entry.size = static_cast<uint8_t>(encode_anew(character, entry.bytes));
    }
    return std::string_view(entry.bytes, entry.size);
  }

 private:
  struct Entry {
    uint32_t key = 0;  // no character of two or more bytes packs to 0
    uint8_t size = 0;
    char bytes[2] = {};
  };

  size_t encode_anew(std::string_view character, char (&bytes)[2]) {
    const size_t size = encoder_.encode(character, bytes);
    if (size > 0) {
      return size;
    }
    for (const JisForm& form : kJisForms) {
      if (form.utf8 == character) {
        form.shift_jis.copy(bytes, form.shift_jis.size());
        return form.shift_jis.size();
      }
    }
    bytes[0] = kUnheldCharacter;
    return 1;
  }

  CodePage932Encoder encoder_;
  std::array<Entry, 2048> entries_{};
};

// The bytes below 0x80 from pos on, which stand for themselves.
size_t ascii_run(std::string_view text, size_t pos) {
  size_t end = pos;
  while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80) {
    ++end;
  }
  return end - pos;
}

}  // namespace

std::string utf8_to_shift_jis(std::string_view text, std::vector<EncodedCharacter>* characters) {
  std::string out;
  out.reserve(text.size());
  if (characters != nullptr) {
    characters->clear();
    characters->reserve(text.size());  // at most one for each byte
  }
  const auto cache = std::make_unique<EncodedCache>();
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t run = ascii_run(text, pos);
    if (run > 0) {
      out.append(text.substr(pos, run));
      if (characters != nullptr) {
        characters->insert(characters->end(), run, EncodedCharacter{1, 1});
      }
      pos += run;
      continue;
    }
    const size_t length = utf8_sequence_length(text, pos);
    const size_t before = out.size();
    if (length == 0) {
      out += kUnheldCharacter;
    } else {
      out.append(cache->encode(text.substr(pos, length)));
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
