#include "lsp/document/song_states.h"

#include <algorithm>
#include <array>

#include "host/text_file.h"

namespace vodiv {

namespace {

// A walk from a checkpoint costs at most this many lines.
constexpr uint32_t kCheckpointLines = 2048;

constexpr char kCtrlZ = '\x1A';

constexpr bool is_lead_byte(char byte) {
  const auto value = static_cast<uint8_t>(byte);
  return (value >= 0x81 && value <= 0x9F) || (value >= 0xE0 && value <= 0xFC);
}

// What a character's first byte suggests, for each byte: its Shift_JIS
// size and its UTF-8 size.
struct UsualSizes {
  std::array<uint8_t, 256> shift_jis{};
  std::array<uint8_t, 256> utf8{};
};

constexpr UsualSizes make_usual_sizes() {
  UsualSizes sizes;
  for (size_t lead = 0; lead < 256; ++lead) {
    const char byte = static_cast<char>(lead);
    sizes.shift_jis[lead] = is_lead_byte(byte) ? 2 : 1;
    sizes.utf8[lead] = lead < 0x80 ? 1 : 3;
  }
  return sizes;
}

constexpr UsualSizes kUsualSizes = make_usual_sizes();

// The width a character's first byte suggests.
OddCharacter usual_width(char lead, PositionEncoding encoding) {
  const auto index = static_cast<uint8_t>(lead);
  return OddCharacter{0, kUsualSizes.shift_jis[index],
                      encoding == PositionEncoding::UTF8 ? kUsualSizes.utf8[index] : uint8_t{1}};
}

// One pass over every character, so kept to a few table look-ups each: in
// UTF-16 only a character beyond the first plane is odd.
std::vector<OddCharacter> odd_characters(const std::string& shift_jis,
                                         const std::vector<EncodedCharacter>& characters,
                                         PositionEncoding encoding) {
  std::vector<OddCharacter> odd;
  const auto* bytes = reinterpret_cast<const uint8_t*>(shift_jis.data());
  const bool utf8 = encoding == PositionEncoding::UTF8;
  size_t byte = 0;
  for (const EncodedCharacter character : characters) {
    const uint8_t lead = bytes[byte];
    const bool odd_units =
        utf8 ? character.utf8_size != kUsualSizes.utf8[lead] : character.utf8_size == 4;
    if (odd_units || character.shift_jis_size != kUsualSizes.shift_jis[lead]) {
      const auto units = static_cast<uint8_t>(utf8 ? character.utf8_size : odd_units ? 2 : 1);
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

class TextWalk {
 public:
  TextWalk(const std::string& shift_jis, const SongStates& states)
      : text_(shift_jis), states_(states) {}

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
        if (position.character < cursor.at.character + width(cursor).units) {
          return Found{cursor, line_start};
        }
      }
      step(cursor);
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
  out.clear();
  const std::string_view text = std::string_view(shift_jis).substr(from, to - from);
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t cr = std::min(text.find('\r', pos), text.size());
    out.append(text.substr(pos, cr - pos));
    pos = cr + 1;
  }
  out.append(kTextPadding, '\0');
}

std::string_view unpadded(const std::string& text) {
  return std::string_view(text).substr(0, text.size() - kTextPadding);
}

// The editor's lines that the tool's line [from, to) ends: one for each
// carriage return not followed by a line feed.
uint32_t lone_returns(std::string_view text, size_t from, size_t to) {
  uint32_t count = 0;
  const std::string_view line = text.substr(from, to - from);
  for (size_t cr = line.find('\r'); cr != std::string_view::npos; cr = line.find('\r', cr + 1)) {
    const size_t at = from + cr;
    if (at + 1 == text.size() || text[at + 1] != '\n') {
      ++count;
    }
  }
  return count;
}

// The first byte of every kCheckpointLines-th line the tool reads.
void place_checkpoints(const std::string& shift_jis, SongStates& states) {
  const std::string_view text(shift_jis);
  states.text_end = static_cast<uint32_t>(std::min(text.find(kCtrlZ), text.size()));
  if (states.text_end == 0) {
    return;
  }
  states.checkpoints.push_back(StateCheckpoint{0, 1, 0, WalkedState{}});
  uint32_t line_number = 1;
  uint32_t editor_line = 0;
  size_t start = 0;
  while (start < states.text_end) {
    const size_t feed = std::min<size_t>(text.find('\n', start), states.text_end);
    editor_line += lone_returns(text, start, feed);
    if (feed == states.text_end) {
      return;
    }
    start = feed + 1;
    ++editor_line;
    ++line_number;
    if ((line_number - 1) % kCheckpointLines == 0 && start < states.text_end) {
      states.checkpoints.push_back(
          StateCheckpoint{static_cast<uint32_t>(start), line_number, editor_line, WalkedState{}});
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
  for (size_t idx = 1; idx < states.checkpoints.size(); ++idx) {
    WalkedState state = states.checkpoints[idx - 1].state;
    tool_text(shift_jis, states.checkpoints[idx - 1].byte, states.checkpoints[idx].byte, lines);
    walk_states(unpadded(lines), state);
    states.checkpoints[idx].state = std::move(state);
  }
  return states;
}

CarriedState state_before_line(const std::string& shift_jis, const SongStates& states,
                               uint64_t line_number, size_t line_byte) {
  const auto& checkpoints = states.checkpoints;
  const auto after = std::upper_bound(checkpoints.begin(), checkpoints.end(), line_number,
                                      [](uint64_t line, const StateCheckpoint& checkpoint) {
                                        return line < checkpoint.line_number;
                                      });
  if (after == checkpoints.begin()) {
    return CarriedState{};
  }
  const StateCheckpoint& checkpoint = *(after - 1);
  WalkedState state = checkpoint.state;
  std::string lines;
  tool_text(shift_jis, checkpoint.byte, line_byte, lines);
  walk_states(unpadded(lines), state);
  return state.carried;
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
  place.end = std::min(place.end, song.line.find('\n'));
  if (place.kind == PlaceKind::MML && place.end < song.line.size() &&
      is_lead_byte(song.line[place.start])) {
    ++place.end;
  }
  song.range.start = walk.position_of(found->line_start, song.place.start, ByteSide::START);
  song.range.end = walk.position_of(found->line_start, song.place.end, ByteSide::END);
  return song;
}

}  // namespace vodiv
