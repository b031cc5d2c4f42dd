#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/shift_jis_encode.h"
#include "host/text_file.h"
#include "lsp/document/document_text.h"

namespace vodiv {

// The tool's text of the bytes [from, to) of the Shift_JIS text: without
// carriage returns, and followed by the padding the line walker reads
// (kTextPadding bytes); unpadded() gives the text alone.
void tool_text(std::string_view shift_jis, size_t from, size_t to, std::string& out);
std::string_view unpadded(const std::string& text);

// The one way between the tool's lines and byte columns and the editor's
// positions, for every answer. It costs a few words a line and a few for
// each character whose widths are not those its first byte suggests (one
// unit, and in UTF-8 three for a byte above 0x7F): a character's widths are
// worked out from its bytes as the index is walked.
//
// The rules: a line feed ends the tool's line and the editor's; a carriage
// return before a feed is no byte of the tool's line, and one alone ends
// the editor's line but not the tool's; a Ctrl-Z ends the tool's text.
class LineIndex {
 public:
  LineIndex() = default;
  // `characters` as utf8_to_shift_jis gave them for `shift_jis`.
  LineIndex(std::string_view shift_jis, const std::vector<EncodedCharacter>& characters,
            PositionEncoding encoding);

  // The editor's position of byte `column` of the tool's line `line_number`
  // (from 1): before the character that holds it, or, for an END, after the
  // one before; a column past the line's end gives the line's end, a line
  // the tool never read the text's end. `shift_jis` is the text the index
  // was made from.
  Position position(std::string_view shift_jis, uint64_t line_number, size_t column,
                    ByteSide side) const;

  // The character at an editor's position: its tool's line and its byte in
  // that line; none past the end of a line or of the tool's text.
  struct Character {
    uint64_t line_number = 0;
    size_t column = 0;
  };
  std::optional<Character> character_at(std::string_view shift_jis, Position position) const;

  // The tool's line (from 1) on which the editor's line begins or lies; 0
  // for an empty text.
  uint64_t line_of(uint32_t editor_line) const;
  // Where the tool's line (from 1) starts in the text, and where it ends,
  // its feed included; both are the text's end for a line past it.
  size_t line_start(uint64_t line_number) const;
  size_t line_end(std::string_view shift_jis, uint64_t line_number) const;
  // Where the tool's text ends: at a Ctrl-Z, or the end.
  size_t text_end() const { return text_end_; }
  size_t text_size() const { return text_size_; }
  uint64_t line_count() const { return lines_.size(); }
  PositionEncoding encoding() const { return encoding_; }
  // The editor's line on which the tool's line (from 1) starts; the text
  // end's for a line past it.
  uint32_t editor_line_of(uint64_t line_number) const {
    return line_number >= 1 && line_number <= lines_.size() ? lines_[line_number - 1].editor_line
                                                            : end_.line;
  }

  // The byte of the Shift_JIS text at an editor's position, found as
  // text_edit's utf8_offset finds its place in the UTF-8 text: a line past
  // the text's end gives its end, a character past a line's end the line's
  // end, and one inside a character the byte after it.
  size_t byte_offset(std::string_view shift_jis, Position position) const;
  // The widths of the characters of bytes [from, to) of the text, as
  // utf8_to_shift_jis gave them, as far as the index tells them apart.
  void append_characters(std::string_view shift_jis, size_t from, size_t to,
                         std::vector<EncodedCharacter>& out) const;

  // Takes the index of the text that replaced the tool's lines [first,
  // last] in place of theirs: that text is whole lines, from the first's
  // start to the last's end, and neither it nor the rest holds a Ctrl-Z.
  void replace_lines(uint64_t first, uint64_t last, const LineIndex& piece);

 private:
  static constexpr uint32_t kNotPlain = UINT32_MAX;

  struct Line {
    uint32_t byte = 0;         // its first byte in the Shift_JIS text
    uint32_t editor_line = 0;  // the editor's line it starts on
    // Its bytes before its feed when each is a character of one unit and
    // no carriage return stands alone; kNotPlain otherwise.
    uint32_t plain_length = kNotPlain;
  };

  // A character whose widths are not the usual ones.
  struct OddCharacter {
    uint32_t byte = 0;
    uint8_t size = 0;
    uint8_t units = 0;
  };

  // A place on the way along a line that is not plain.
  struct Cursor {
    size_t byte = 0;
    size_t tool_column = 0;
    size_t odd = 0;  // the first odd character at or after byte
    Position at;
  };

  struct Pass;
  void index_character(std::string_view shift_jis, EncodedCharacter character, Pass& pass);
  // The first odd character at or after the byte; the cursor past those
  // before its byte.
  size_t first_odd_from(size_t byte) const;
  void pass_odd(Cursor& cursor) const;
  Cursor line_cursor(uint64_t line_number) const;
  void step(std::string_view shift_jis, Cursor& cursor) const;
  OddCharacter width(std::string_view shift_jis, const Cursor& cursor) const;
  void replace_odd(size_t from, size_t old_size, const LineIndex& piece);
  Position walk_line(std::string_view shift_jis, uint64_t line_number, size_t column,
                     ByteSide side) const;

  PositionEncoding encoding_ = PositionEncoding::UTF16;
  std::vector<Line> lines_;
  std::vector<OddCharacter> odd_;
  size_t text_end_ = 0;
  size_t text_size_ = 0;
  Position end_;  // of the whole text, a Ctrl-Z's characters and those after it too
  // Where the last position on a line that is not plain was found:
  // positions are asked for in file order, and going on from the last
  // keeps the cost of a long line's many spans linear.
  mutable uint64_t walked_line_ = 0;
  mutable Cursor walked_;
};

}  // namespace vodiv
