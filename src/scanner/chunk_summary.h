#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mml/settings.h"
#include "scanner/count_commands.h"
#include "scanner/scanner.h"

namespace vodiv {

// An `l` command as written, to be judged with the whole-note count in
// force where it stands.
struct LengthCommand {
  CommandNumber number;
  bool after_whole_note_command = false;  // after the chunk's first C with a number
};

enum class WholeNoteCommand : uint8_t { NONE, VALID, INVALID };

// What a light pass finds in a stretch of whole lines, for a given string
// state at its start: everything the conversion carries past it, without
// converting. It only predicts: the conversion checks each prediction.
struct ChunkSummary {
  bool starts_in_string = false;
  bool ends_in_string = false;
  uint64_t lines = 0;  // counted by the line walker, as the conversion counts them
  bool sets_bend_mode = false;
  BendMode bend_mode = BEND_SEMITONE;                            // of the last part header
  std::array<bool, 7> key_set{};                                 // entries a key signature sets
  KeySignature key;                                              // and the values they end with
  WholeNoteCommand whole_note_command = WholeNoteCommand::NONE;  // the first C with a number
  uint8_t whole_note_count = 0;
  bool has_length_command = false;  // the last l that sets the length
  LengthCommand length;
  bool stops = false;  // something that cannot be read ends the conversion here
};

// The light pass over `lines`, which is followed by kTextPadding readable
// bytes. It reads every line, even past a stop, so that the line count is
// always the chunk's.
ChunkSummary summarize_chunk(std::string_view lines, bool starts_in_string);

// The state after the chunk from the state before it; false when the chunk
// is expected to end the conversion (and the state after it does not matter).
bool carry_over(const ChunkSummary& summary, CarriedState& state);

}  // namespace vodiv
