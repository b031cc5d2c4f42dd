/*
 * Finds what stands at an editor position in a Shift_JIS song, and the state the tool would be in
 * there. index_song_states prepares the text once: it notes the characters whose widths can't be
 * guessed and saves the walked state at regular checkpoints. song_place then starts at the last
 * checkpoint not after the wanted line, walks to the character, and has the scanner walk the same
 * stretch to learn the place. Throughout, editor lines count from 0 and also break at a lone
 * carriage return, while tool lines count from 1, break at line feeds and leave carriage returns
 * out of their columns. The index holds byte offsets, so it fits just the text it was made from.
 */
#include "lsp/song_states.h"

#include <algorithm>

#include "host/text_file.h"

namespace vodiv {

namespace {

// A walk from a checkpoint costs at most this many lines.
constexpr uint32_t kCheckpointLines = 2048;

// The tool's text ends at the first of these; nothing from there on is indexed or found.
constexpr char kCtrlZ = '\x1A';

// The first byte of a two-byte Shift_JIS character. The gap from 0xA0 to 0xDF holds the one-byte
// katakana.
bool is_lead_byte(char byte) {
  const auto value = static_cast<uint8_t>(byte);
  return (value >= 0x81 && value <= 0x9F) || (value >= 0xE0 && value <= 0xFC);
}

// The width a character's first byte suggests.
OddCharacter usual_width(char lead, PositionEncoding encoding) {
  // A byte of 0x82 suggests 2 bytes and, in UTF-8, 3 units; the one-byte katakana 0xB1 suggests 1
  // byte and 3 units. In UTF-16 both count as 1 unit.
  const bool wide = encoding == PositionEncoding::UTF8 && static_cast<uint8_t>(lead) >= 0x80;
  return OddCharacter{0, static_cast<uint8_t>(is_lead_byte(lead) ? 2 : 1),
                      static_cast<uint8_t>(wide ? 3 : 1)};
}

// Keeps just the characters that differ from usual_width, in rising byte order, which the binary
// search and the stepping rely on. A Greek alpha takes 2 bytes in Shift_JIS and 2 in UTF-8, where
// 3 are expected, so it is listed for UTF-8 but not for UTF-16. The characters must cover the text
// from its first byte without a gap.
std::vector<OddCharacter> odd_characters(const std::string& shift_jis,
                                         const std::vector<EncodedCharacter>& characters,
                                         PositionEncoding encoding) {
  std::vector<OddCharacter> odd;
  size_t byte = 0;
  for (const EncodedCharacter& character : characters) {
    const OddCharacter usual = usual_width(shift_jis[byte], encoding);
    // In UTF-16 a character of 4 UTF-8 bytes is a surrogate pair, hence 2 units.
    const auto units = static_cast<uint8_t>(encoding == PositionEncoding::UTF8 ? character.utf8_size
                                            : character.utf8_size == 4         ? 2
                                                                               : 1);
    if (usual.size != character.shift_jis_size || usual.units != units) {
      odd.push_back(OddCharacter{static_cast<uint32_t>(byte),
                                 static_cast<uint8_t>(character.shift_jis_size), units});
    }
    byte += character.shift_jis_size;
  }
  return odd;
}

// A place on the way through the Shift_JIS text, in the editor's positions
// and in the tool's lines.
struct TextCursor {
  size_t byte = 0;
  Position at;
  size_t odd = 0;  // the first odd character at or after byte
  uint32_t line_number = 0;
  size_t line_byte = 0;    // where the tool's line starts
  size_t tool_column = 0;  // the line's bytes so far, carriage returns left out
};

// Moves cursors over the text one character at a time. It keeps references to the text and its
// index, so both must outlive it.
class TextWalk {
 public:
  TextWalk(const std::string& shift_jis, const SongStates& states)
      : text_(shift_jis), states_(states) {}

  // A checkpoint is the first byte after a line feed, or of the text, so both columns start at 0
  // and just the place among the odd characters has to be searched for.
  TextCursor at_checkpoint(const StateCheckpoint& checkpoint) const {
    TextCursor cursor;
    cursor.byte = checkpoint.byte;
    cursor.at = Position{checkpoint.editor_line, 0};
    const auto& odd = states_.odd_characters;
    cursor.odd = static_cast<size_t>(
        std::lower_bound(odd.begin(), odd.end(), checkpoint.byte,
                         [](const OddCharacter& c, uint32_t byte) { return c.byte < byte; }) -
        odd.begin());
    cursor.line_number = checkpoint.line_number;
    cursor.line_byte = checkpoint.byte;
    return cursor;
  }

  bool at_end(const TextCursor& cursor) const { return cursor.byte >= states_.text_end; }
  char byte(const TextCursor& cursor) const { return text_[cursor.byte]; }

  OddCharacter width(const TextCursor& cursor) const {
    const auto& odd = states_.odd_characters;
    if (cursor.odd < odd.size() && odd[cursor.odd].byte == cursor.byte) {
      return odd[cursor.odd];
    }
    return usual_width(text_[cursor.byte], states_.encoding);
  }

  // Past one character; a line break starts the next editor line, a line
  // feed the next tool's line too.
  void step(TextCursor& cursor) const {
    // Read before the cursor moves on, since the kind of step depends on the character being left.
    const char lead = text_[cursor.byte];
    const OddCharacter width = this->width(cursor);
    cursor.byte += width.size;
    if (lead == '\n') {
      ++cursor.at.line;
      cursor.at.character = 0;
      ++cursor.line_number;
      cursor.line_byte = cursor.byte;
      cursor.tool_column = 0;
    } else if (lead == '\r') {
      if (cursor.byte == text_.size() || text_[cursor.byte] != '\n') {
        ++cursor.at.line;
        cursor.at.character = 0;
      }
    } else {
      cursor.at.character += width.units;
      cursor.tool_column += width.size;
    }
    const auto& odd = states_.odd_characters;
    // Restores the cursor's rule that odd is the first entry at or after byte; width() compares
    // with that entry alone.
    while (cursor.odd < odd.size() && odd[cursor.odd].byte < cursor.byte) {
      ++cursor.odd;
    }
  }

  // The character that holds the position, if its line has one there, and
  // the start of its tool's line.
  struct Found {
    TextCursor at;
    TextCursor line_start;
  };
  std::optional<Found> find(TextCursor cursor, Position position) const {
    TextCursor line_start = cursor;
    while (!at_end(cursor) && cursor.at.line <= position.line) {
      const char lead = byte(cursor);
      if (cursor.at.line == position.line) {
        if (lead == '\n' || lead == '\r' || lead == kCtrlZ) {
          return std::nullopt;
        }
        // Characters come in order, so the first one that ends beyond the position holds it. One
        // of 3 units at character 4 answers for 4, 5 and 6.
        if (position.character < cursor.at.character + width(cursor).units) {
          return Found{cursor, line_start};
        }
      }
      step(cursor);
      // Not moved by a lone carriage return, so the start may lie on an earlier editor line than
      // the character.
      if (lead == '\n') {
        line_start = cursor;
      }
    }
    return std::nullopt;
  }

  // Where the tool's column stands on the line the cursor begins: before
  // the character there, or, for an end, after the one before.
  Position position_of(TextCursor cursor, size_t tool_column, ByteSide side) const {
    while (
        !at_end(cursor) && byte(cursor) != '\n' &&
        (cursor.tool_column < tool_column || (side == ByteSide::START && byte(cursor) == '\r'))) {
      step(cursor);
    }
    return cursor.at;
  }

 private:
  const std::string& text_;
  const SongStates& states_;
};

// The tool's text of the bytes [from, to): without carriage returns, and
// followed by the padding the line walker reads.
void tool_text(const std::string& shift_jis, size_t from, size_t to, std::string& out) {
  // The buffer is emptied but keeps its capacity, so callers can use it again for the next
  // stretch.
  out.clear();
  for (size_t byte = from; byte < to; ++byte) {
    if (shift_jis[byte] != '\r') {
      out += shift_jis[byte];
    }
  }
  out.append(kTextPadding, '\0');
}

// A view into the padded string, with the padding still behind its end; the string must not change
// while the view is in use.
std::string_view unpadded(const std::string& text) {
  return std::string_view(text).substr(0, text.size() - kTextPadding);
}

// The first byte of every kCheckpointLines-th line the tool reads.
void place_checkpoints(const std::string& shift_jis, SongStates& states) {
  // Searching bytes is enough here and for line breaks, because the second byte of a Shift_JIS
  // character is never below 0x40.
  const size_t ctrl_z = shift_jis.find(kCtrlZ);
  states.text_end = static_cast<uint32_t>(ctrl_z == std::string::npos ? shift_jis.size() : ctrl_z);
  uint32_t line_number = 1;
  uint32_t editor_line = 0;
  // An empty text gets no checkpoint, and song_place then finds nothing.
  if (states.text_end > 0) {
    states.checkpoints.push_back(StateCheckpoint{0, 1, 0, WalkedState{}});
  }
  for (size_t byte = 0; byte < states.text_end; ++byte) {
    const char lead = shift_jis[byte];
    if (lead == '\r' && (byte + 1 == shift_jis.size() || shift_jis[byte + 1] != '\n')) {
      ++editor_line;
    }
    if (lead != '\n') {
      continue;
    }
    ++editor_line;
    ++line_number;
    if ((line_number - 1) % kCheckpointLines == 0 && byte + 1 < states.text_end) {
      states.checkpoints.push_back(StateCheckpoint{static_cast<uint32_t>(byte + 1), line_number,
                                                   editor_line, WalkedState{}});
    }
  }
}

}  // namespace

SongStates index_song_states(const std::string& shift_jis,
                             const std::vector<EncodedCharacter>& characters,
                             PositionEncoding encoding) {
  SongStates states;
  states.encoding = encoding;
  states.odd_characters = odd_characters(shift_jis, characters, encoding);
  place_checkpoints(shift_jis, states);
  std::string lines;
  // Each state grows out of the one before, so the order matters and the text is walked once. The
  // first checkpoint keeps the initial state, and what follows the last one is left for song_place
  // to walk.
  for (size_t idx = 1; idx < states.checkpoints.size(); ++idx) {
    WalkedState state = states.checkpoints[idx - 1].state;
    tool_text(shift_jis, states.checkpoints[idx - 1].byte, states.checkpoints[idx].byte, lines);
    walk_states(unpadded(lines), state);
    states.checkpoints[idx].state = std::move(state);
  }
  return states;
}

std::optional<SongPlace> song_place(const std::string& shift_jis, const SongStates& states,
                                    Position position) {
  const auto& checkpoints = states.checkpoints;
  const auto after = std::upper_bound(checkpoints.begin(), checkpoints.end(), position.line,
                                      [](uint32_t line, const StateCheckpoint& checkpoint) {
                                        return line < checkpoint.editor_line;
                                      });
  if (after == checkpoints.begin()) {
    return std::nullopt;
  }
  const StateCheckpoint& checkpoint = *(after - 1);
  const TextWalk walk(shift_jis, states);
  const auto found = walk.find(walk.at_checkpoint(checkpoint), position);
  if (!found.has_value()) {
    return std::nullopt;
  }
  const TextCursor& at = found->at;
  // Without a line feed, find gives npos and the minimum falls back to the text's end. The line
  // keeps its line feed if it has one.
  const size_t feed = std::min<size_t>(shift_jis.find('\n', at.byte), states.text_end);
  const size_t line_end = feed < states.text_end ? feed + 1 : feed;
  std::string text;
  tool_text(shift_jis, checkpoint.byte, line_end, text);
  SongPlace song;
  song.line_number = at.line_number;
  song.place = walk_to_place(unpadded(text), checkpoint.state,
                             at.line_number - checkpoint.line_number, at.tool_column);
  tool_text(shift_jis, at.line_byte, line_end, text);
  song.line = unpadded(text);
  // The scanner passes over bytes; the editor shows characters, and no
  // line feed.
  PlaceState& place = song.place;
  // With no line feed in the line, npos leaves the end as it was.
  place.end = std::min(place.end, song.line.find('\n'));
  // An MML place that starts on a two-byte character is widened to take in the second byte, so 5
  // to 6 becomes 5 to 7; the size test keeps the end within the line.
  if (place.kind == PlaceKind::MML && place.end < song.line.size() &&
      is_lead_byte(song.line[place.start])) {
    ++place.end;
  }
  // The place's columns leave out carriage returns, so they are counted again from the tool line's
  // start to become editor positions.
  song.range.start = walk.position_of(found->line_start, song.place.start, ByteSide::START);
  song.range.end = walk.position_of(found->line_start, song.place.end, ByteSide::END);
  return song;
}

}  // namespace vodiv
