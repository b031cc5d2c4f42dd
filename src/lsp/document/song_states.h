#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/shift_jis_encode.h"
#include "lsp/document/document_text.h"
#include "scanner/state_walk.h"

namespace vodiv {

// The state in force at the start of every few thousandth of the tool's
// lines, so that the state at any place is a walk of a few lines away.
struct StateCheckpoint {
  uint32_t byte = 0;         // the line's first byte in the Shift_JIS text
  uint32_t line_number = 0;  // the tool's, from 1
  uint32_t editor_line = 0;
  WalkedState state;  // as the line begins
};

// A character whose Shift_JIS bytes or editor's units are not the ones its
// first byte suggests (one unit, and in UTF-8 three for a byte above 0x7F):
// rare enough to be kept one by one.
struct OddCharacter {
  uint32_t byte = 0;
  uint8_t size = 0;
  uint8_t units = 0;
};

// What a checked document keeps to find the state at any place: a few words
// for some thousands of lines, and for each odd character.
struct SongStates {
  std::vector<StateCheckpoint> checkpoints;
  std::vector<OddCharacter> odd_characters;
  uint32_t text_end = 0;  // where the tool's text ends: at a Ctrl-Z, or the end
  PositionEncoding encoding = PositionEncoding::UTF16;
};

SongStates index_song_states(const std::string& shift_jis,
                             const std::vector<EncodedCharacter>& characters,
                             PositionEncoding encoding);

// What stands at an editor's position, in the state there, with its line
// as the tool reads it.
struct SongPlace {
  PlaceState place;
  uint64_t line_number = 0;
  std::string line;  // with its line feed, if it has one
  Range range;       // of what place.start and place.end mark
};

// The state carried into the tool's line `line_number` (from 1), which
// starts at byte `line_byte` of the text.
CarriedState state_before_line(const std::string& shift_jis, const SongStates& states,
                               uint64_t line_number, size_t line_byte);

// None past the end of a line or of the tool's text.
std::optional<SongPlace> song_place(const std::string& shift_jis, const SongStates& states,
                                    Position position);

}  // namespace vodiv
