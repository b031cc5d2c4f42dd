#include "lsp/document_text.h"

#include <algorithm>

namespace vodiv {

namespace {

constexpr char kCtrlZ = '\x1A';

uint32_t units(const EncodedCharacter& character, PositionEncoding encoding) {
  if (encoding == PositionEncoding::UTF8) {
    return character.utf8_size;
  }
  // Only a character beyond the first plane takes four bytes in UTF-8, and
  // two units in UTF-16.
  return character.utf8_size == 4 ? 2 : 1;
}

}  // namespace

DocumentText::DocumentText(std::string_view utf8_text) {
  shift_jis_ = utf8_to_shift_jis(utf8_text, &characters_);
  // Carriage returns, line feeds and a Ctrl-Z are single bytes in both
  // forms, so they can be found in the Shift_JIS bytes.
  lines_.reserve(static_cast<size_t>(std::count(shift_jis_.begin(), shift_jis_.end(), '\n')) + 1);
  lines_.push_back(LineStart{});
  uint32_t editor_line = 0;
  size_t byte = 0;
  for (size_t idx = 0; idx < characters_.size(); ++idx) {
    const char lead = shift_jis_[byte];
    byte += characters_[idx].shift_jis_size;
    if (lead == kCtrlZ) {
      break;
    }
    if (lead == '\n') {
      ++editor_line;
      lines_.push_back(
          LineStart{static_cast<uint32_t>(idx + 1), static_cast<uint32_t>(byte), editor_line});
    } else if (lead == '\r' && (byte == shift_jis_.size() || shift_jis_[byte] != '\n')) {
      ++editor_line;
    }
  }
}

Position DocumentText::text_end(PositionEncoding encoding) const {
  Position end;
  size_t byte = 0;
  for (const EncodedCharacter& character : characters_) {
    const char lead = shift_jis_[byte];
    byte += character.shift_jis_size;
    if (lead == '\n' || (lead == '\r' && (byte == shift_jis_.size() || shift_jis_[byte] != '\n'))) {
      ++end.line;
      end.character = 0;
    } else if (lead != '\r') {
      end.character += units(character, encoding);
    }
  }
  return end;
}

Position DocumentText::position(uint64_t line_number, size_t column, ByteSide side,
                                PositionEncoding encoding) const {
  if (line_number == 0) {
    return Position{};
  }
  if (line_number > lines_.size()) {
    return text_end(encoding);
  }
  // Positions are asked for in file order: going on from the last one
  // keeps the cost of a long line's many constructs linear.
  Walk walk = walk_;
  if (walk.line_number != line_number || walk.encoding != encoding || walk.tool_column > column) {
    const LineStart& start = lines_[line_number - 1];
    walk =
        Walk{line_number, encoding, start.character, start.byte, 0, Position{start.editor_line, 0}};
  }
  for (; walk.character < characters_.size(); ++walk.character) {
    const EncodedCharacter& character = characters_[walk.character];
    const char lead = shift_jis_[walk.byte];
    if (lead == '\n' || lead == kCtrlZ) {
      break;
    }
    if (lead == '\r') {
      walk.byte += character.shift_jis_size;
      if (walk.byte == shift_jis_.size() || shift_jis_[walk.byte] != '\n') {
        ++walk.at.line;
        walk.at.character = 0;
      }
      continue;
    }
    const bool reached = side == ByteSide::START
                             ? column < walk.tool_column + character.shift_jis_size
                             : walk.tool_column >= column;
    if (reached) {
      break;
    }
    walk.byte += character.shift_jis_size;
    walk.tool_column += character.shift_jis_size;
    walk.at.character += units(character, encoding);
  }
  walk_ = walk;
  return walk.at;
}

}  // namespace vodiv
