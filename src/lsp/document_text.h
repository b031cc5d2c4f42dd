#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/shift_jis_encode.h"

namespace vodiv {

// How the editor counts the characters of a line.
enum class PositionEncoding : uint8_t { UTF16, UTF8 };

// A place in the editor's text: its line and its character, both from 0.
struct Position {
  uint32_t line = 0;
  uint32_t character = 0;
  friend bool operator==(const Position&, const Position&) = default;
  friend auto operator<=>(const Position&, const Position&) = default;
};

struct Range {
  Position start;
  Position end;
  friend bool operator==(const Range&, const Range&) = default;
};

// Which side of a byte a position stands on: before the character that holds
// it, or, for the end of a stretch, after it.
enum class ByteSide : uint8_t { START, END };

// An editor's text as the Shift_JIS file would hold it, with the way back
// from the tool's lines and byte columns to the editor's positions. The tool
// reads its lines with every carriage return dropped and ends its text at a
// Ctrl-Z; the editor ends a line at a line feed, a carriage return and line
// feed, or a carriage return alone.
class DocumentText {
 public:
  explicit DocumentText(std::string_view utf8_text);

  const std::string& shift_jis() const { return shift_jis_; }
  // The widths of each character, in order.
  const std::vector<EncodedCharacter>& characters() const { return characters_; }
  // Where the tool's line `line_number` (from 1, one that it read) starts
  // in the Shift_JIS bytes.
  size_t line_start(uint64_t line_number) const { return lines_[line_number - 1].byte; }
  // Hands the Shift_JIS bytes over; no position can be had after it.
  std::string take_shift_jis() { return std::move(shift_jis_); }

  // The editor's position of byte `column` of the tool's line `line_number`
  // (from 1). A column past the line's end gives the line's end; a line
  // that the tool never read gives the text's end.
  Position position(uint64_t line_number, size_t column, ByteSide side,
                    PositionEncoding encoding) const;

 private:
  // Where a line of the tool's begins: its first character and that
  // character's first Shift_JIS byte and editor's line.
  // 32 bits wide: no body the server takes is larger.
  struct LineStart {
    uint32_t character = 0;
    uint32_t byte = 0;
    uint32_t editor_line = 0;
  };

  // A place on the way along a line, before its character `character`.
  struct Walk {
    uint64_t line_number = 0;  // 0: none yet
    PositionEncoding encoding = PositionEncoding::UTF16;
    size_t character = 0;
    size_t byte = 0;
    size_t tool_column = 0;
    Position at;
  };

  Position text_end(PositionEncoding encoding) const;

  std::string shift_jis_;
  std::vector<EncodedCharacter> characters_;
  std::vector<LineStart> lines_;
  mutable Walk walk_;  // where the last position was found
};

}  // namespace vodiv
