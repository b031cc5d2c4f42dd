#pragma once

#include <string>
#include <string_view>

namespace vodiv {

// Appends UTF-8 text to HTML or SVG markup, with the characters that mean
// something there written as references, so any text is safe in element
// content and in quoted attributes. Bytes that are not valid UTF-8 become
// U+FFFD.
void append_escaped(std::string& out, std::string_view text);

// Appends the Shift_JIS bytes of the song, decoded for display and escaped.
void append_song_text(std::string& out, std::string_view shift_jis);

}  // namespace vodiv
