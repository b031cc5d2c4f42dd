#pragma once

#include <string>
#include <string_view>

namespace vodiv {

// Shift_JIS text in UTF-8; unchanged if the system cannot convert it.
std::string shift_jis_to_utf8(std::string_view text);

// Shift_JIS text in UTF-8 for showing it: each byte that does not begin a
// character that decodes becomes U+FFFD, so the result is always valid UTF-8.
std::string shift_jis_to_utf8_replacing(std::string_view text);

}  // namespace vodiv
