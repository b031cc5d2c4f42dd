/*
 * Works out the state at a line or an editor position by copying the nearest checkpoint at or
 * before it and walking the text in between. The conversion fills the checkpoints through
 * line_begins, and replace_lines swaps in those of a stretch checked again. The list must stay
 * sorted by line number, since it is searched by halves, and the text and index passed in must
 * match it.
 */
#include "lsp/document/song_states.h"

#include <algorithm>

namespace vodiv {

void SongStates::line_begins(uint64_t line_number, const CarriedState& carried,
                             std::string_view length_command) {
  // Lines count from 1, so 1 and 2049 give 0 and 2048, both multiples. Checkpoints are appended,
  // so lines must come in rising order.
  if ((line_number - 1) % kCheckpointLines == 0) {
    checkpoints_.push_back(StateCheckpoint{static_cast<uint32_t>(line_number),
                                           WalkedState{carried, std::string(length_command)}});
  }
}

const StateCheckpoint* SongStates::checkpoint_before(uint64_t line_number) const {
  const auto after = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), line_number,
                                      [](uint64_t line, const StateCheckpoint& checkpoint) {
                                        return line < checkpoint.line_number;
                                      });
  return after == checkpoints_.begin() ? nullptr : &*(after - 1);
}

WalkedState SongStates::walked_before_line(std::string_view shift_jis, const LineIndex& index,
                                           uint64_t line_number) const {
  const StateCheckpoint* checkpoint = checkpoint_before(line_number);
  if (checkpoint == nullptr) {
    return WalkedState{};
  }
  WalkedState state = checkpoint->state;
  std::string lines;
  // The text stops where the line starts, so nothing on the line itself counts; a line with its
  // own checkpoint gives an empty range.
  tool_text(shift_jis, index.line_start(checkpoint->line_number), index.line_start(line_number),
            lines);
  walk_states(unpadded(lines), state);
  return state;
}

CarriedState SongStates::state_before_line(std::string_view shift_jis, const LineIndex& index,
                                           uint64_t line_number) const {
  return walked_before_line(shift_jis, index, line_number).carried;
}

void SongStates::replace_lines(uint64_t first, uint64_t old_end, const SongStates& rechecked,
                               int64_t moved) {
  const auto at = [this](uint64_t line) {
    return std::lower_bound(checkpoints_.begin(), checkpoints_.end(), line,
                            [](const StateCheckpoint& checkpoint, uint64_t sought) {
                              return checkpoint.line_number < sought;
                            });
  };
  auto rest = checkpoints_.erase(at(first), at(old_end));
  // Renumbered before the insert, because the new checkpoints already bear their final numbers:
  // with `moved` 3, an old 4097 becomes 4100.
  for (auto after = rest; after != checkpoints_.end(); ++after) {
    after->line_number = static_cast<uint32_t>(after->line_number + moved);
  }
  checkpoints_.insert(rest, rechecked.checkpoints_.begin(), rechecked.checkpoints_.end());
}

std::optional<PositionReading> SongStates::reading_at(std::string_view shift_jis,
                                                      const LineIndex& index,
                                                      Position position) const {
  const std::optional<LineIndex::Character> at = index.character_at(shift_jis, position);
  const StateCheckpoint* checkpoint = at.has_value() ? checkpoint_before(at->line_number) : nullptr;
  if (checkpoint == nullptr) {
    return std::nullopt;
  }
  const size_t line_end = index.line_end(shift_jis, at->line_number);
  std::string text;
  tool_text(shift_jis, index.line_start(checkpoint->line_number), line_end, text);
  PositionReading song;
  song.line_number = at->line_number;
  song.place = walk_to_column(unpadded(text), checkpoint->state,
                              at->line_number - checkpoint->line_number, at->column);
  tool_text(shift_jis, index.line_start(at->line_number), line_end, text);
  song.line = unpadded(text);
  // The scanner passes over bytes; the editor shows characters, and no
  // line feed.
  ColumnState& place = song.place;
  // Without a feed, find gives npos and the end stays as it was.
  place.end = std::min(place.end, song.line.find('\n'));
  if (place.kind == ColumnKind::MML && place.end < song.line.size() &&
      is_shift_jis_lead_byte(song.line[place.start])) {
    // Takes in the trail byte: a start of 4 and an end of 5 become 4 and 6.
    ++place.end;
  }
  song.range.start = index.position(shift_jis, at->line_number, place.start, ByteSide::START);
  song.range.end = index.position(shift_jis, at->line_number, place.end, ByteSide::END);
  return song;
}

}  // namespace vodiv
