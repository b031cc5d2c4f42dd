#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vodiv {

// Stands for a character that code page 932 cannot hold. It is no part of
// any Shift_JIS character (neither a lead nor a trail byte), and MML gives
// no meaning to a byte above 0x7F, so it starts nothing and takes nothing
// with it: the text around it reads exactly as it would without it.
inline constexpr char kUnheldCharacter = '\xFF';

// A byte that starts a Shift_JIS character of two bytes.
constexpr bool is_shift_jis_lead_byte(char byte) {
  const auto value = static_cast<uint8_t>(byte);
  return (value >= 0x81 && value <= 0x9F) || (value >= 0xE0 && value <= 0xFC);
}

// How many bytes one character takes in the UTF-8 text and in its Shift_JIS;
// one byte in all, as there is one for every character of a document.
struct EncodedCharacter {
  uint8_t utf8_size : 4 = 0;       // 1 to 4; 1 for a byte that is not UTF-8
  uint8_t shift_jis_size : 4 = 0;  // 1 or 2
};

// UTF-8 text in Shift_JIS (code page 932), as a file saved from an editor
// would hold it. A character is kept when the code page reads its bytes back
// as the same character, or when it is one of the JIS forms of a character
// that the code page writes the same way (the yen sign for 0x5C, the wave
// dash for 0x8160, and so on); anything else, and every byte that is not
// UTF-8, becomes kUnheldCharacter. When `characters` is given it gets one
// entry for each character, in order.
std::string utf8_to_shift_jis(std::string_view text, std::vector<EncodedCharacter>* characters);

// Code page 932 as the system has it, one character at a time; the system's
// converters stay open between calls.
class CodePage932Encoder {
 public:
  CodePage932Encoder();
  ~CodePage932Encoder();
  CodePage932Encoder(const CodePage932Encoder&) = delete;
  CodePage932Encoder& operator=(const CodePage932Encoder&) = delete;

  // The bytes of one well-formed UTF-8 character, written to `bytes`, when
  // the code page holds it and reads them back as the same character; 0
  // otherwise.
  size_t encode(std::string_view character, char (&bytes)[2]);

 private:
  // The converters of systems that need them; Windows converts without.
  [[maybe_unused]] void* encoder_ = nullptr;
  [[maybe_unused]] void* decoder_ = nullptr;
};

}  // namespace vodiv
