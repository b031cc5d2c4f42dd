/*
 * Translates between the tool's lines and byte columns in a Shift_JIS text and the editor's
 * positions. One pass records where each tool line starts in both, whether it is plain, and those
 * characters whose widths their first byte does not suggest. On a plain line a column is the
 * editor's character as it stands; on others a cursor walks from the line's start, measuring each
 * character. Callers pass the text in with each call, and it must be the one the index describes.
 * After an edit, the index of the new lines is spliced in and what follows is shifted.
 */
#include "lsp/document/line_index.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "host/text_file.h"
#include "lsp/document/replace_items.h"

namespace vodiv {

namespace {

// Multiplying by this repeats a value below 256 in each of eight bytes.
constexpr uint64_t kEveryByte = 0x0101010101010101;

// What a character's first byte suggests: its Shift_JIS size and its UTF-8
// size.
struct UsualSizes {
  std::array<uint8_t, 256> shift_jis{};
  std::array<uint8_t, 256> utf8{};
};

constexpr UsualSizes make_usual_sizes() {
  UsualSizes sizes;
  for (size_t lead = 0; lead < 256; ++lead) {
    sizes.shift_jis[lead] = is_shift_jis_lead_byte(static_cast<char>(lead)) ? 2 : 1;
    // Above ASCII the guess is three bytes, right for kana and kanji. In UTF-8 units a two-byte
    // character such as a Greek letter differs from it and is kept as odd.
    sizes.utf8[lead] = lead < 0x80 ? 1 : 3;
  }
  return sizes;
}

constexpr UsualSizes kUsualSizes = make_usual_sizes();

// How many of the eight characters from `bytes` are, from the first, one
// printable ASCII byte of one unit each: the first that is not is found
// from the flags of the bytes, the lowest flag being exact.
size_t plain_run(const uint8_t* bytes, const EncodedCharacter* characters) {
  // The lowest flag stands for the first byte only in little-endian order; elsewhere a run of 0
  // sends the characters through the single steps.
  if constexpr (std::endian::native != std::endian::little) {
    return 0;
  }
  uint64_t text = 0;
  uint64_t widths = 0;
  std::memcpy(&text, bytes, 8);
  std::memcpy(&widths, characters, 8);
  constexpr uint64_t kHigh = kEveryByte * 0x80;
  constexpr uint64_t kLow = kEveryByte * 0x7F;
  // Taking away 0x20 sets the high bit of a byte below it: 0x1F gives 0xFF, while 0x41 gives 0x21.
  // A borrow can wrongly flag only a byte after one rightly flagged, which the lowest flag
  // ignores.
  const uint64_t control = (text - kEveryByte * 0x20) & ~text & kHigh;
  const uint64_t differs = widths ^ (kEveryByte * std::bit_cast<uint8_t>(EncodedCharacter{1, 1}));
  // Sets the high bit of each byte that is not zero. The low seven bits plus 0x7F reach 0x80
  // unless they are 0, and come to 0xFE at the largest, so nothing carries into the next byte.
  const uint64_t wide = (((differs & kLow) + kLow) | differs) & kHigh;
  const uint64_t flags = (text & kHigh) | control | wide;
  // A lowest flag at bit 31 belongs to the byte at index 3, so three characters before it are
  // plain.
  return flags == 0 ? 8 : static_cast<size_t>(std::countr_zero(flags)) / 8;
}

uint8_t units(const EncodedCharacter& character, PositionEncoding encoding) {
  if (encoding == PositionEncoding::UTF8) {
    return character.utf8_size;
  }
  // Outside UTF-8, positions count UTF-16 units, and a character of four UTF-8 bytes is a
  // surrogate pair.
  return character.utf8_size == 4 ? 2 : 1;
}

bool lone_return(std::string_view text, size_t after) {
  // `after` is the offset just past the carriage return; one that ends the text counts as lone.
  return after == text.size() || text[after] != '\n';
}

}  // namespace

// The line being indexed, and where the pass stands.
struct LineIndex::Pass {
  size_t byte = 0;
  Line line;
  bool open = false;  // a line of the tool's text has begun
  bool plain = true;
};

void tool_text(std::string_view shift_jis, size_t from, size_t to, std::string& out) {
  out.clear();
  const std::string_view text = shift_jis.substr(from, to - from);
  size_t pos = 0;
  while (pos < text.size()) {
    // With no return left this is the text's size, so the rest is copied and the loop ends.
    // Returns are dropped wherever they stand: "a\rb\n" becomes "ab\n".
    const size_t cr = std::min(text.find('\r', pos), text.size());
    out.append(text.substr(pos, cr - pos));
    pos = cr + 1;
  }
  out.append(kTextPadding, '\0');
}

std::string_view unpadded(const std::string& text) {
  // The text must come from tool_text; one shorter than the padding would make the length wrap.
  return std::string_view(text).substr(0, text.size() - kTextPadding);
}

// One pass over every character: a byte of plain text costs a few
// instructions, anything else goes by characters_slow.
LineIndex::LineIndex(std::string_view shift_jis, const std::vector<EncodedCharacter>& characters,
                     PositionEncoding encoding)
    : encoding_(encoding),
      text_end_(std::min(shift_jis.find(kCtrlZ), shift_jis.size())),
      text_size_(shift_jis.size()) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(shift_jis.data());
  const auto ascii = std::bit_cast<uint8_t>(EncodedCharacter{1, 1});
  Pass pass;
  size_t index = 0;
  while (index < characters.size()) {
    // Eight characters at a time while each is one printable ASCII byte of
    // one unit: a character takes one byte at least, so the bytes are there.
    while (pass.open && index + 8 <= characters.size()) {
      // Runs only inside an open line, since a line's first character has to go through
      // index_character to record where it starts. Plain characters leave pass.plain as it was.
      const size_t plain = plain_run(bytes + pass.byte, characters.data() + index);
      pass.byte += plain;
      index += plain;
      end_.character += static_cast<uint32_t>(plain);
      if (plain < 8) {
        break;
      }
    }
    if (index == characters.size()) {
      break;
    }
    const uint8_t lead = bytes[pass.byte];
    if (lead >= 0x20 && lead < 0x80 && std::bit_cast<uint8_t>(characters[index]) == ascii &&
        pass.open) {
      ++pass.byte;
      ++end_.character;
      ++index;
      continue;
    }
    index_character(shift_jis, characters[index++], pass);
  }
  // A last line without a feed is closed here. A text that ends in a feed opens no further line,
  // so "a\n" has one.
  if (pass.open) {
    size_t length = pass.byte - pass.line.byte;
    length -= length > 0 && shift_jis[pass.byte - 1] == '\r' ? 1 : 0;
    pass.line.plain_length = pass.plain ? static_cast<uint32_t>(length) : kNotPlain;
    lines_.push_back(pass.line);
  }
}

void LineIndex::index_character(std::string_view shift_jis, EncodedCharacter character,
                                Pass& pass) {
  const auto lead = static_cast<uint8_t>(shift_jis[pass.byte]);
  const uint8_t width = units(character, encoding_);
  const size_t start = pass.byte;
  // Moved on first, so that lone_return looks at the byte after this character.
  pass.byte += character.shift_jis_size;
  const bool breaks = lead == '\n' || (lead == '\r' && lone_return(shift_jis, pass.byte));
  const uint32_t editor_line = end_.line;
  // The return of a \r\n pair has no width, and the feed alone breaks: over "ab\r\n" the end goes
  // from character 2 to the start of the next line.
  end_ = breaks ? Position{end_.line + 1, 0}
                : Position{end_.line, end_.character + (lead == '\r' ? 0U : width)};
  // The widths of every character are kept, those after a Ctrl-Z too, so
  // that an edit anywhere finds its bytes.
  const bool odd =
      (encoding_ == PositionEncoding::UTF8 ? character.utf8_size != kUsualSizes.utf8[lead]
                                           : character.utf8_size == 4) ||
      character.shift_jis_size != kUsualSizes.shift_jis[lead];
  if (odd) {
    odd_.push_back(OddCharacter{static_cast<uint32_t>(start),
                                static_cast<uint8_t>(character.shift_jis_size), width});
  }
  if (start > text_end_ && !pass.open) {
    return;  // after the Ctrl-Z, whose line is kept
  }
  if (!pass.open) {
    pass.line = Line{static_cast<uint32_t>(start), editor_line, kNotPlain};
    pass.open = true;
    pass.plain = true;
  }
  // A Ctrl-Z closes its line as a feed does, but that line does not count as plain.
  if (lead == '\n' || start == text_end_) {
    size_t length = start - pass.line.byte;
    // The return before a feed is no column of the tool's: "abc\r\n" has a plain length of 3.
    length -= length > 0 && shift_jis[start - 1] == '\r' ? 1 : 0;
    pass.line.plain_length = pass.plain && lead == '\n' ? static_cast<uint32_t>(length) : kNotPlain;
    lines_.push_back(pass.line);
    pass.open = false;
    return;
  }
  // Once lost, plainness stays lost until the next line opens. A return before a feed keeps it,
  // since the length leaves that return out.
  pass.plain = pass.plain && !odd && lead < 0x80 && !(lead == '\r' && breaks);
}

size_t LineIndex::line_start(uint64_t line_number) const {
  return line_number >= 1 && line_number <= lines_.size() ? lines_[line_number - 1].byte
                                                          : text_end_;
}

size_t LineIndex::line_end(std::string_view shift_jis, uint64_t line_number) const {
  // The result is just past the feed, or the text's end or Ctrl-Z if that comes first.
  const size_t feed = std::min(shift_jis.find('\n', line_start(line_number)), text_end_);
  return feed < text_end_ ? feed + 1 : feed;
}

size_t LineIndex::first_odd_from(size_t byte) const {
  return static_cast<size_t>(
      std::lower_bound(odd_.begin(), odd_.end(), byte,
                       [](const OddCharacter& odd, size_t at) { return odd.byte < at; }) -
      odd_.begin());
}

// Keeps cursor.odd at the first odd character not before the cursor's byte, which width relies on
// to test a single entry.
void LineIndex::pass_odd(Cursor& cursor) const {
  while (cursor.odd < odd_.size() && odd_[cursor.odd].byte < cursor.byte) {
    ++cursor.odd;
  }
}

LineIndex::Cursor LineIndex::line_cursor(uint64_t line_number) const {
  // The number must be from 1 to the line count; it is not checked here.
  const Line& line = lines_[line_number - 1];
  Cursor cursor;
  cursor.byte = line.byte;
  cursor.at = Position{line.editor_line, 0};
  cursor.odd = first_odd_from(line.byte);
  return cursor;
}

LineIndex::OddCharacter LineIndex::width(std::string_view shift_jis, const Cursor& cursor) const {
  if (cursor.odd < odd_.size() && odd_[cursor.odd].byte == cursor.byte) {
    return odd_[cursor.odd];
  }
  const auto lead = static_cast<uint8_t>(shift_jis[cursor.byte]);
  // The byte is left at 0, since callers read just the size and the units.
  return OddCharacter{0, kUsualSizes.shift_jis[lead],
                      encoding_ == PositionEncoding::UTF8 ? kUsualSizes.utf8[lead] : uint8_t{1}};
}

// Past one character: a line feed starts the next line of both, a lone
// carriage return the editor's next line.
void LineIndex::step(std::string_view shift_jis, Cursor& cursor) const {
  const char lead = shift_jis[cursor.byte];
  const OddCharacter width = this->width(shift_jis, cursor);
  cursor.byte += width.size;
  if (lead == '\n') {
    cursor.at = Position{cursor.at.line + 1, 0};
    cursor.tool_column = 0;
  } else if (lead == '\r') {
    // The tool's column stays as it was because tool_text drops returns: in "a\rb" the b is at
    // tool column 1 but starts the editor's next line.
    if (lone_return(shift_jis, cursor.byte)) {
      cursor.at = Position{cursor.at.line + 1, 0};
    }
  } else {
    cursor.at.character += width.units;
    cursor.tool_column += width.size;
  }
  pass_odd(cursor);
}

Position LineIndex::position(std::string_view shift_jis, uint64_t line_number, size_t column,
                             ByteSide side) const {
  if (line_number == 0) {
    return Position{};
  }
  if (line_number > lines_.size()) {
    return end_;
  }
  const Line& line = lines_[line_number - 1];
  if (line.plain_length != kNotPlain) {
    // Each character is one byte and one unit, so both sides agree. A column past the line is held
    // to its end: 99 on a line of 10 gives 10.
    return Position{line.editor_line,
                    static_cast<uint32_t>(std::min<size_t>(column, line.plain_length))};
  }
  return walk_line(shift_jis, line_number, column, side);
}

// A start stands before the character that holds the column, after the
// carriage returns before it; an end after the character before the
// column, before the carriage returns after it.
Position LineIndex::walk_line(std::string_view shift_jis, uint64_t line_number, size_t column,
                              ByteSide side) const {
  // Goes on from the last walk if it was on this line and not past the column, so lookups in
  // rising order pass along a long line once. An earlier column starts from the line's beginning.
  Cursor cursor = walked_line_ == line_number && walked_.tool_column <= column
                      ? walked_
                      : line_cursor(line_number);
  Cursor last = cursor;  // just past a character of the line, to go on from
  while (cursor.byte < text_end_ && shift_jis[cursor.byte] != '\n') {
    if (shift_jis[cursor.byte] == '\r') {
      if (side == ByteSide::END && cursor.tool_column >= column) {
        break;
      }
      step(shift_jis, cursor);
      continue;
    }
    // For a two-byte character at column 4, a start at column 5 stands before it, as 5 < 6, and an
    // end at column 5 stands after it, as the walk has reached just 4.
    const bool reached = side == ByteSide::START
                             ? column < cursor.tool_column + width(shift_jis, cursor).size
                             : cursor.tool_column >= column;
    if (reached) {
      break;
    }
    step(shift_jis, cursor);
    last = cursor;
  }
  walked_line_ = line_number;
  // The place kept is before the returns that follow the last character, so a later end can still
  // stop ahead of them.
  walked_ = last;
  return cursor.at;
}

uint64_t LineIndex::line_of(uint32_t editor_line) const {
  const auto after =
      std::upper_bound(lines_.begin(), lines_.end(), editor_line,
                       [](uint32_t editor, const Line& line) { return editor < line.editor_line; });
  return static_cast<uint64_t>(after - lines_.begin());
}

std::optional<LineIndex::Character> LineIndex::character_at(std::string_view shift_jis,
                                                            Position position) const {
  uint64_t line_number = line_of(position.line);
  if (line_number == 0) {
    return std::nullopt;
  }
  const Line& line = lines_[line_number - 1];
  if (line.plain_length != kNotPlain) {
    // The editor's line differs when the position is below a plain last line; nothing stands
    // there, nor at the line's end.
    if (line.editor_line != position.line || position.character >= line.plain_length) {
      return std::nullopt;
    }
    return Character{line_number, position.character};
  }
  Cursor cursor = line_cursor(line_number);
  while (cursor.byte < text_end_ && cursor.at.line <= position.line) {
    const char lead = shift_jis[cursor.byte];
    if (cursor.at.line == position.line) {
      if (lead == '\n' || lead == '\r') {
        return std::nullopt;
      }
      // A position inside a character of several units gives that character.
      if (position.character < cursor.at.character + width(shift_jis, cursor).units) {
        return Character{line_number, cursor.tool_column};
      }
    }
    step(shift_jis, cursor);
    // Only a feed moves the tool's line on; after a lone return the walk is still in the same one.
    line_number += lead == '\n' ? 1 : 0;
  }
  return std::nullopt;
}

size_t LineIndex::byte_offset(std::string_view shift_jis, Position position) const {
  Cursor cursor;
  if (!lines_.empty()) {
    cursor = line_cursor(std::max<uint64_t>(line_of(position.line), 1));
  }
  // The whole size, not text_end_, since an edit may fall after a Ctrl-Z.
  const size_t size = shift_jis.size();
  while (cursor.byte < size && cursor.at.line < position.line) {
    step(shift_jis, cursor);
  }
  if (cursor.at.line < position.line) {
    return size;
  }
  // Stops before the line's return or feed, so a character count past the line gives its end. A
  // position inside a wide character comes out after it.
  while (cursor.byte < size && shift_jis[cursor.byte] != '\n' && shift_jis[cursor.byte] != '\r' &&
         cursor.at.character < position.character) {
    step(shift_jis, cursor);
  }
  return std::min(cursor.byte, size);
}

void LineIndex::append_characters(std::string_view shift_jis, size_t from, size_t to,
                                  std::vector<EncodedCharacter>& out) const {
  Cursor cursor;
  // Must be the first byte of a character, or the lead bytes and widths would be misread.
  cursor.byte = from;
  cursor.odd = first_odd_from(from);
  while (cursor.byte < to) {
    const auto lead = static_cast<uint8_t>(shift_jis[cursor.byte]);
    const OddCharacter width = this->width(shift_jis, cursor);
    // What UTF-8 size the editor's character had matters only where the
    // index tells it apart: in UTF-8 units, or as a pair of UTF-16 ones.
    const uint8_t utf8_size = encoding_ == PositionEncoding::UTF8 ? width.units
                              : width.units == 2                  ? uint8_t{4}
                                                                  : kUsualSizes.utf8[lead];
    out.push_back(EncodedCharacter{utf8_size, width.size});
    cursor.byte += width.size;
    pass_odd(cursor);
  }
}

void LineIndex::replace_lines(uint64_t first, uint64_t last, const LineIndex& piece) {
  // A copy, because replacing the lines below overwrites this entry while its offsets are still
  // needed.
  const Line start = lines_[first - 1];
  const bool tail = last < lines_.size();
  // If 30 old bytes give way to a piece of 42, what follows moves by 12. Without a line after
  // them, the old stretch ends with the text.
  const int64_t bytes = static_cast<int64_t>(piece.text_size_) -
                        static_cast<int64_t>((tail ? lines_[last].byte : text_size_) - start.byte);
  const int64_t editor_lines =
      static_cast<int64_t>(piece.end_.line) -
      static_cast<int64_t>((tail ? lines_[last].editor_line : end_.line) - start.editor_line);
  const auto moved = [](uint32_t value, int64_t by) { return static_cast<uint32_t>(value + by); };

  std::vector<Line> placed = piece.lines_;
  for (Line& line : placed) {
    // The piece counts bytes and editor lines from 0, so the start of the first replaced line is
    // added.
    line = Line{line.byte + start.byte, line.editor_line + start.editor_line, line.plain_length};
  }
  replace_items(lines_, first - 1, last, placed);
  for (size_t index = first - 1 + placed.size(); index < lines_.size(); ++index) {
    Line& line = lines_[index];
    line = Line{moved(line.byte, bytes), moved(line.editor_line, editor_lines), line.plain_length};
  }
  // The new size less the change gives back the old size: 42 - 12 = 30.
  replace_odd(start.byte, static_cast<size_t>(static_cast<int64_t>(piece.text_size_) - bytes),
              piece);

  text_size_ = static_cast<size_t>(static_cast<int64_t>(text_size_) + bytes);
  // Holds because a text or edit with a Ctrl-Z is checked whole and does not come here.
  text_end_ = text_size_;
  // With lines left after the piece, the last line keeps its length and just moves; otherwise the
  // text now ends where the piece does.
  end_ = tail ? Position{moved(end_.line, editor_lines), end_.character}
              : Position{start.editor_line + piece.end_.line, piece.end_.character};
  // Forgets the last walk, whose byte offset and editor line may no longer fit; 0 is no line's
  // number.
  walked_line_ = 0;
}

// The odd characters of the piece in place of those of the old bytes
// [from, from + old_size), and those after moved by the change of size.
void LineIndex::replace_odd(size_t from, size_t old_size, const LineIndex& piece) {
  const size_t first = first_odd_from(from);
  // Both bounds are found before the list changes, as they refer to the old bytes.
  const size_t last = first_odd_from(from + old_size);
  std::vector<OddCharacter> placed = piece.odd_;
  for (OddCharacter& character : placed) {
    character.byte += static_cast<uint32_t>(from);
  }
  replace_items(odd_, first, last, placed);
  // A shrink wraps but still adds up: from 30 bytes to 20 it is 2^32 - 10, and adding that takes
  // 10 off.
  const auto moved_by = static_cast<uint32_t>(piece.text_size_ - old_size);  // modulo 2^32
  for (size_t index = first + placed.size(); index < odd_.size(); ++index) {
    odd_[index].byte += moved_by;
  }
}

}  // namespace vodiv
