#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "lsp/protocol/positions.h"

namespace vodiv {

// Where an editor's position stands in its UTF-8 text, as a byte offset. A
// line feed, a carriage return with its feed, and a carriage return alone
// each end a line; a line past the text's end gives its end, a character
// past a line's end the line's end, and one inside a character the byte
// after it.
size_t utf8_offset(std::string_view text, Position position, PositionEncoding encoding);

// Puts `with` in place of `size` bytes at `at`, and when the text must
// grow, leaves it room to grow a little more, so that typing does not copy
// it at every key.
void replace_with_room(std::string& text, size_t at, size_t size, std::string_view with);

// Puts `replacement` in place of the range of the text, in place.
void apply_text_edit(std::string& text, const Range& range, std::string_view replacement,
                     PositionEncoding encoding);

}  // namespace vodiv
