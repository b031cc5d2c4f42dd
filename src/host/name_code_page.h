#pragma once

#include <cstdint>

namespace vodiv {

// How the bytes of file names are read. In code page 932 (Shift_JIS) a
// lead byte and the byte after it are one character, and that second byte
// may look like a letter or a backslash; elsewhere (UTF-8, ASCII) every
// byte below 0x80 is a character of its own.
enum class NameCodePage : uint8_t { BYTEWISE, CP932 };

// The code page of the names this process is given: the ANSI code page on
// Windows, the character set of the locale (LC_CTYPE) elsewhere.
NameCodePage file_name_code_page();

}  // namespace vodiv
