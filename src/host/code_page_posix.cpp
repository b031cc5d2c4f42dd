/*
 * Encodes a UTF-8 character into at most two code page 932 bytes and accepts the result only if
 * decoding gives back the same UTF-8. The two iconv converters are opened with the object, reused
 * by each call and closed with it.
 */
#include <iconv.h>

#include "host/shift_jis_encode.h"

namespace vodiv {

namespace {

iconv_t as_converter(void* handle) {
  return static_cast<iconv_t>(handle);
}

bool is_open(void* handle) {
  return handle != nullptr && as_converter(handle) != reinterpret_cast<iconv_t>(-1);
}

// Converts `input` whole, or returns false.
bool convert(void* handle, std::string_view input, char* output, size_t room, size_t& written) {
  std::string copy(input);
  char* in = copy.data();
  size_t in_left = copy.size();
  char* out = output;
  size_t out_left = room;
  // Returns the reused converter to its initial state, so nothing left by an earlier failed call
  // affects this one.
  iconv(as_converter(handle), nullptr, nullptr, nullptr, nullptr);
  if (iconv(as_converter(handle), &in, &in_left, &out, &out_left) == static_cast<size_t>(-1) ||
      in_left != 0) {
    return false;
  }
  written = room - out_left;
  return true;
}

}  // namespace

CodePage932Encoder::CodePage932Encoder()
    : encoder_(iconv_open("CP932", "UTF-8")), decoder_(iconv_open("UTF-8", "CP932")) {}

CodePage932Encoder::~CodePage932Encoder() {
  if (is_open(encoder_)) {
    iconv_close(as_converter(encoder_));
  }
  if (is_open(decoder_)) {
    iconv_close(as_converter(decoder_));
  }
}

size_t CodePage932Encoder::encode(std::string_view character, char (&bytes)[2]) {
  if (!is_open(encoder_) || !is_open(decoder_)) {
    return 0;
  }
  size_t size = 0;
  if (!convert(encoder_, character, bytes, sizeof bytes, size) || size == 0) {
    return 0;
  }
  // The way back rejects a character that was merely approximated. U+3042 passes: E3 81 82 becomes
  // 82 A0, which decodes to E3 81 82, so the size is 2.
  char back[8];
  size_t back_size = 0;
  if (!convert(decoder_, std::string_view(bytes, size), back, sizeof back, back_size) ||
      std::string_view(back, back_size) != character) {
    return 0;
  }
  return size;
}

}  // namespace vodiv
