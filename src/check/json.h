#pragma once

#include <string>
#include <string_view>

namespace vodiv {

// The bytes as valid UTF-8: every byte that does not belong to a well-formed
// sequence becomes U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// Appends `text` as a JSON string, quotes included. Bytes that are not valid
// UTF-8 become U+FFFD, so the result is always valid JSON.
void append_json_string(std::string& out, std::string_view text);

}  // namespace vodiv
