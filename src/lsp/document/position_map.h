#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/shift_jis_encode.h"
#include "lsp/document/document_text.h"

namespace vodiv {

// The way from the tool's lines and byte columns to the editor's positions,
// kept with a checked document so that answers worked out later from its
// Shift_JIS bytes can be placed. It costs a few words a line: a line whose
// every character is one byte and one unit, as MML mostly is, keeps only
// where it starts; the other lines keep one byte for each character.
class PositionMap {
 public:
  PositionMap() = default;
  // `characters` as utf8_to_shift_jis gave them for `shift_jis`.
  PositionMap(std::string_view shift_jis, const std::vector<EncodedCharacter>& characters,
              PositionEncoding encoding);

  // The editor's position of byte `column` of the tool's line `line_number`
  // (from 1): a column past the line's end gives the line's end, a line the
  // tool never read the text's end; in the encoding the map was made
  // for; `shift_jis` is the text the map was made from.
  Position position(std::string_view shift_jis, uint64_t line_number, size_t column,
                    ByteSide side) const;

  // The lines the tool reads, and where one (from 1) starts in the text.
  uint64_t line_count() const { return lines_.size(); }
  size_t line_start(uint64_t line_number) const { return lines_[line_number - 1].byte; }

 private:
  static constexpr uint32_t kPlain = UINT32_MAX;

  struct Line {
    uint32_t byte = 0;         // its first byte in the Shift_JIS text
    uint32_t editor_line = 0;  // the editor's line it starts on
    uint32_t first = kPlain;   // its characters in characters_, or kPlain
  };

  // Where the last position of a line that is not plain was found.
  struct Walk {
    uint64_t line_number = 0;  // 0: none yet
    size_t character = 0;
    size_t byte = 0;
    size_t tool_column = 0;
    Position at;
  };

  size_t plain_length(std::string_view shift_jis, uint64_t line_number) const;
  Position walk_line(std::string_view shift_jis, uint64_t line_number, size_t column,
                     ByteSide side) const;

  PositionEncoding encoding_ = PositionEncoding::UTF16;
  std::vector<Line> lines_;
  std::vector<EncodedCharacter> characters_;  // of the lines that are not plain, each to its end
  size_t last_length_ = 0;                    // of the last line, when it is plain
  Position end_;                              // of the whole text
  mutable Walk walk_;
};

}  // namespace vodiv
