/*
 * Turns a byte column of one of the tool's lines into an editor position. Building the map passes
 * over the characters, cuts them into lines, and keeps the widths only for lines where a column
 * cannot serve directly as the editor's character. A question on a plain line is then answered by
 * arithmetic, on another by walking its kept characters, going on from the last place found where
 * it can. The text itself is not kept, so every call must bring the same bytes.
 */
#include "lsp/document/position_map.h"

#include <algorithm>

namespace vodiv {

namespace {

constexpr char kCtrlZ = '\x1A';

uint32_t units(const EncodedCharacter& character, PositionEncoding encoding) {
  if (encoding == PositionEncoding::UTF8) {
    return character.utf8_size;
  }
  // Four UTF-8 bytes mean a character beyond U+FFFF, which UTF-16 writes as a surrogate pair.
  return character.utf8_size == 4 ? 2 : 1;
}

// `after` is the byte just past the return, so a return that ends the text counts as alone.
bool lone_return(std::string_view shift_jis, size_t after) {
  return after == shift_jis.size() || shift_jis[after] != '\n';
}

// Where the editor's text ends, after every character, a Ctrl-Z's too.
Position text_end(std::string_view shift_jis, const std::vector<EncodedCharacter>& characters,
                  PositionEncoding encoding) {
  Position end;
  size_t byte = 0;
  for (const EncodedCharacter& character : characters) {
    const char lead = shift_jis[byte];
    byte += character.shift_jis_size;
    if (lead == '\n' || (lead == '\r' && lone_return(shift_jis, byte))) {
      ++end.line;
      end.character = 0;
    } else if (lead != '\r') {
      end.character += units(character, encoding);
    }
  }
  return end;
}

}  // namespace

PositionMap::PositionMap(std::string_view shift_jis,
                         const std::vector<EncodedCharacter>& characters, PositionEncoding encoding)
    : encoding_(encoding), end_(text_end(shift_jis, characters, encoding)) {
  size_t byte = 0;
  size_t index = 0;
  uint32_t editor_line = 0;
  bool ended = false;
  while (index < characters.size() && !ended) {
    const size_t first = index;
    Line line{static_cast<uint32_t>(byte), editor_line, kPlain};
    bool plain = true;
    while (index < characters.size()) {
      const EncodedCharacter character = characters[index++];
      const char lead = shift_jis[byte];
      byte += character.shift_jis_size;
      if (lead == '\n') {
        ++editor_line;
        break;
      }
      if (lead == kCtrlZ) {
        // Kept as not plain so that walk_line meets the mark and stops there; the plain lengths
        // take off only a feed and its return.
        plain = false;
        ended = true;
        break;
      }
      // A return before a feed ends the line with it and shifts nothing.
      const bool lone = lead == '\r' && lone_return(shift_jis, byte);
      editor_line += lone ? 1 : 0;
      plain = plain && !lone &&
              (lead == '\r' || (character.shift_jis_size == 1 && units(character, encoding) == 1));
    }
    if (!plain) {
      // The copy includes the line's own feed or Ctrl-Z, which keeps walk_line from running on
      // into the next kept line.
      line.first = static_cast<uint32_t>(characters_.size());
      characters_.insert(characters_.end(), characters.begin() + static_cast<ptrdiff_t>(first),
                         characters.begin() + static_cast<ptrdiff_t>(index));
    }
    lines_.push_back(line);
  }
  // No later line start exists to measure the last line by, so its length is taken now.
  if (!lines_.empty() && lines_.back().first == kPlain) {
    size_t end = byte;
    end -= end > lines_.back().byte && shift_jis[end - 1] == '\n' ? 1 : 0;
    end -= end > lines_.back().byte && shift_jis[end - 1] == '\r' ? 1 : 0;
    last_length_ = end - lines_.back().byte;
  }
}

size_t PositionMap::plain_length(std::string_view shift_jis, uint64_t line_number) const {
  const Line& line = lines_[line_number - 1];
  if (line_number == lines_.size()) {
    return last_length_;
  }
  const size_t next = lines_[line_number].byte;
  // Every line but the last ends in a feed: for "ab\r\n" at byte 0 the next line starts at 4,
  // giving 3, and the return brings it to 2.
  size_t length = next - line.byte - 1;
  if (length > 0 && shift_jis[next - 2] == '\r') {
    --length;
  }
  return length;
}

Position PositionMap::position(std::string_view shift_jis, uint64_t line_number, size_t column,
                               ByteSide side) const {
  if (line_number == 0) {
    return Position{};
  }
  if (line_number > lines_.size()) {
    return end_;
  }
  const Line& line = lines_[line_number - 1];
  if (line.first == kPlain) {
    return Position{line.editor_line,
                    static_cast<uint32_t>(std::min(column, plain_length(shift_jis, line_number)))};
  }
  return walk_line(shift_jis, line_number, column, side);
}

// Positions are asked for in file order: going on from the last one keeps
// the cost of a long line's many spans linear.
Position PositionMap::walk_line(std::string_view shift_jis, uint64_t line_number, size_t column,
                                ByteSide side) const {
  const Line& line = lines_[line_number - 1];
  Walk walk = walk_;
  // The walk only goes forward, so another line or an earlier column starts again from the line's
  // first character.
  if (walk.line_number != line_number || walk.tool_column > column) {
    walk = Walk{line_number, line.first, line.byte, 0, Position{line.editor_line, 0}};
  }
  for (; walk.character < characters_.size(); ++walk.character) {
    const EncodedCharacter& character = characters_[walk.character];
    const char lead = shift_jis[walk.byte];
    if (lead == '\n' || lead == kCtrlZ) {
      break;
    }
    if (lead == '\r') {
      walk.byte += character.shift_jis_size;
      if (lone_return(shift_jis, walk.byte)) {
        ++walk.at.line;
        walk.at.character = 0;
      }
      continue;
    }
    // For a two-byte character at column 0, column 1 gives the place before it as a START (1 < 2)
    // and the place after it as an END (0 >= 1 fails, so it is passed).
    const bool reached = side == ByteSide::START
                             ? column < walk.tool_column + character.shift_jis_size
                             : walk.tool_column >= column;
    if (reached) {
      break;
    }
    walk.byte += character.shift_jis_size;
    walk.tool_column += character.shift_jis_size;
    walk.at.character += units(character, encoding_);
  }
  walk_ = walk;
  return walk.at;
}

}  // namespace vodiv
