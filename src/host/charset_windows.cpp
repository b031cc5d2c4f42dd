/*
 * Turns code page 932 bytes into UTF-8 by way of UTF-16, the form through which the Windows calls
 * convert. One function converts the text whole or hands the input back untouched; the other walks
 * it character by character and puts U+FFFD where decoding fails. Neither keeps anything between
 * calls.
 */
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "host/charset.h"

namespace vodiv {

namespace {

constexpr UINT kShiftJisCodePage = 932;

}  // namespace

std::string shift_jis_to_utf8(std::string_view text) {
  // MultiByteToWideChar treats a length of zero as an error, so empty text is answered first.
  if (text.empty()) {
    return {};
  }
  const int length = static_cast<int>(text.size());
  // Without an output buffer the call only measures. MB_ERR_INVALID_CHARS makes it return 0 for a
  // malformed sequence instead of quietly substituting a character. As the length is explicit, no
  // terminator is counted.
  const int wide_length =
      MultiByteToWideChar(kShiftJisCodePage, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (wide_length <= 0) {
    return std::string(text);
  }
  std::wstring wide(static_cast<size_t>(wide_length), L'\0');
  MultiByteToWideChar(kShiftJisCodePage, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(),
                      wide_length);
  const int utf8_length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
  if (utf8_length <= 0) {
    return std::string(text);
  }
  std::string utf8(static_cast<size_t>(utf8_length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, utf8.data(), utf8_length, nullptr,
                      nullptr);
  return utf8;
}

std::string shift_jis_to_utf8_replacing(std::string_view text) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string output;
  output.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
      output += text[pos++];
      continue;
    }
    // One character at a time, so a byte that does not decode costs only itself.
    const int length = IsDBCSLeadByteEx(kShiftJisCodePage, lead) && pos + 1 < text.size() ? 2 : 1;
    wchar_t wide[2];
    const int wide_length = MultiByteToWideChar(kShiftJisCodePage, MB_ERR_INVALID_CHARS,
                                                text.data() + pos, length, wide, 2);
    char utf8[8];
    const int utf8_length =
        wide_length <= 0 ? 0
                         : WideCharToMultiByte(CP_UTF8, 0, wide, wide_length, utf8,
                                               static_cast<int>(sizeof utf8), nullptr, nullptr);
    // Only one byte is skipped even if two were tried: for 0x82 0x20 the pair fails, 0x82 becomes
    // U+FFFD and the space is then kept as ASCII.
    if (utf8_length <= 0) {
      output += kReplacement;
      ++pos;
      continue;
    }
    output.append(utf8, static_cast<size_t>(utf8_length));
    pos += static_cast<size_t>(length);
  }
  return output;
}

}  // namespace vodiv
