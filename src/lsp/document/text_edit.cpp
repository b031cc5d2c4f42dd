/*
 * Turns an editor's line and character into a byte offset in UTF-8 text, and splices edits in at
 * such offsets. Both ends of an edit are worked out on the text as it stood before the edit. Each
 * lookup walks from the text's first byte, so its cost grows with the depth of the position.
 */
#include "lsp/document/text_edit.h"

#include <algorithm>
#include <cstdint>

namespace vodiv {

namespace {

// The start of line `line`, or the text's end; found by the feeds, the
// carriage returns being looked for only between them.
size_t line_start(std::string_view text, uint32_t line) {
  size_t at = 0;
  for (uint32_t passed = 0; passed < line; ++passed) {
    const size_t feed = std::min(text.find('\n', at), text.size());
    const size_t lone = text.substr(at, feed - at).find('\r');
    // In "a\rb\n" the return is at 1 and the feed at 3: 2 < 3, so the return ends the line. In
    // "a\r\n" 2 < 2 fails, and the pair ends one line.
    if (lone != std::string_view::npos && (at + lone + 1 < feed || feed == text.size())) {
      at += lone + 1;  // a carriage return alone, its feed not next
      continue;
    }
    if (feed == text.size()) {
      return text.size();
    }
    at = feed + 1;
  }
  return at;
}

// A stray continuation byte counts as one byte, so a walk over malformed text still moves on.
size_t character_size(uint8_t lead) {
  if (lead < 0xC0) {
    return 1;
  }
  return lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

}  // namespace

size_t utf8_offset(std::string_view text, Position position, PositionEncoding encoding) {
  size_t at = line_start(text, position.line);
  uint32_t units = 0;
  while (units < position.character && at < text.size() && text[at] != '\n' && text[at] != '\r') {
    const size_t size = std::min(character_size(static_cast<uint8_t>(text[at])), text.size() - at);
    // Four bytes count as two units in UTF-16, so a position between the two lands after the
    // character.
    units += encoding == PositionEncoding::UTF8 ? static_cast<uint32_t>(size) : size == 4 ? 2 : 1;
    at += size;
  }
  return at;
}

void replace_with_room(std::string& text, size_t at, size_t size, std::string_view with) {
  const size_t new_size = text.size() - size + with.size();
  if (new_size > text.capacity()) {
    text.reserve(new_size + new_size / 64 + 4096);
  }
  text.replace(at, size, with);
}

void apply_text_edit(std::string& text, const Range& range, std::string_view replacement,
                     PositionEncoding encoding) {
  const size_t start = utf8_offset(text, range.start, encoding);
  // A range whose end comes before its start removes nothing; the replacement goes in at the
  // start.
  const size_t end = std::max(start, utf8_offset(text, range.end, encoding));
  replace_with_room(text, start, end - start, replacement);
}

}  // namespace vodiv
