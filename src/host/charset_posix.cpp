#include <iconv.h>

#include <cerrno>

#include "host/charset.h"

namespace vodiv {

std::string shift_jis_to_utf8(std::string_view text) {
  iconv_t converter = iconv_open("UTF-8", "CP932");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    return std::string(text);
  }
  std::string input(text);
  std::string output(text.size() * 3 + 4, '\0');
  char* in = input.data();
  size_t in_left = input.size();
  char* out = output.data();
  size_t out_left = output.size();
  const size_t converted = iconv(converter, &in, &in_left, &out, &out_left);
  iconv_close(converter);
  if (converted == static_cast<size_t>(-1)) {
    return std::string(text);
  }
  output.resize(output.size() - out_left);
  return output;
}

std::string shift_jis_to_utf8_replacing(std::string_view text) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string output;
  output.reserve(text.size());
  iconv_t converter = iconv_open("UTF-8", "CP932");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    // Without a converter only ASCII can be shown as it is.
    for (char c : text) {
      if (static_cast<unsigned char>(c) < 0x80) {
        output += c;
      } else {
        output += kReplacement;
      }
    }
    return output;
  }
  std::string input(text);
  char* in = input.data();
  size_t in_left = input.size();
  char buffer[512];
  while (in_left > 0) {
    char* out = buffer;
    size_t out_left = sizeof buffer;
    const size_t converted = iconv(converter, &in, &in_left, &out, &out_left);
    output.append(buffer, static_cast<size_t>(out - buffer));
    if (converted == static_cast<size_t>(-1) && errno != E2BIG) {
      // The byte at `in` begins no character (or an unfinished one at the
      // end): it alone is replaced, and the next byte is tried afresh.
      output += kReplacement;
      ++in;
      --in_left;
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(converter);
  return output;
}

}  // namespace vodiv
