#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/document/document_text.h"
#include "lsp/document/line_index.h"
#include "scanner/state_walk.h"

namespace vodiv {

// A walk from a checkpoint costs at most this many lines.
inline constexpr uint32_t kCheckpointLines = 2048;

// The state in force as a line begins, kept for every kCheckpointLines-th
// of the tool's lines (1, 2049, ...), as the conversion tells it; the state
// at any place is then a walk of a few lines away.
struct StateCheckpoint {
  uint32_t line_number = 0;  // the tool's, from 1
  WalkedState state;
};

// What stands at an editor's position, in the state there, with its line
// as the tool reads it.
struct PositionReading {
  ColumnState place;
  uint64_t line_number = 0;
  std::string line;  // with its line feed, if it has one
  Range range;       // of what place.start and place.end mark
};

// The checkpoints of a song, and the state anywhere in it.
class SongStates {
 public:
  // Told by the conversion as each line begins: the line, the state it
  // begins in and the l command in force.
  void line_begins(uint64_t line_number, const CarriedState& carried,
                   std::string_view length_command);

  // The state carried into the tool's line `line_number` (from 1), and with
  // it the l command in force.
  CarriedState state_before_line(std::string_view shift_jis, const LineIndex& index,
                                 uint64_t line_number) const;
  WalkedState walked_before_line(std::string_view shift_jis, const LineIndex& index,
                                 uint64_t line_number) const;

  const std::vector<StateCheckpoint>& checkpoints() const { return checkpoints_; }
  // Those of the lines [first, old_end) replaced by the checkpoints of the
  // lines checked again, and those after numbered `moved` lines on.
  void replace_lines(uint64_t first, uint64_t old_end, const SongStates& rechecked, int64_t moved);

  // None past the end of a line or of the tool's text.
  std::optional<PositionReading> reading_at(std::string_view shift_jis, const LineIndex& index,
                                            Position position) const;

 private:
  const StateCheckpoint* checkpoint_before(uint64_t line_number) const;

  std::vector<StateCheckpoint> checkpoints_;
};

}  // namespace vodiv
