#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "host/shift_jis_encode.h"

namespace vodiv {

namespace {

constexpr UINT kShiftJisCodePage = 932;

}  // namespace

// Windows converts without opening anything.
CodePage932Encoder::CodePage932Encoder() = default;
CodePage932Encoder::~CodePage932Encoder() = default;

size_t CodePage932Encoder::encode(std::string_view character, char (&bytes)[2]) {
  wchar_t wide[2];
  const int wide_length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, character.data(),
                                              static_cast<int>(character.size()), wide, 2);
  if (wide_length <= 0) {
    return 0;
  }
  // No best fit: a character the code page lacks must not turn into a
  // look-alike, which may mean something in MML ('e' for an accented e).
  BOOL defaulted = FALSE;
  const int size = WideCharToMultiByte(kShiftJisCodePage, WC_NO_BEST_FIT_CHARS, wide, wide_length,
                                       bytes, static_cast<int>(sizeof bytes), nullptr, &defaulted);
  if (size <= 0 || defaulted) {
    return 0;
  }
  wchar_t back[2];
  const int back_length =
      MultiByteToWideChar(kShiftJisCodePage, MB_ERR_INVALID_CHARS, bytes, size, back, 2);
  if (back_length != wide_length || back[0] != wide[0] ||
      (wide_length == 2 && back[1] != wide[1])) {
    return 0;
  }
  return static_cast<size_t>(size);
}

}  // namespace vodiv
