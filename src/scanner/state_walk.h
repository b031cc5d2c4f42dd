#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "scanner/scanner.h"

namespace vodiv {

// The settings in force at a byte as checking carries them, with the text
// of the l command that set the default length (empty: the initial one).
// Checking goes on after an error: the rest of the failing line is left,
// and what the line set before it stays set.
struct WalkedState {
  CarriedState carried;
  std::string length_command;

  bool operator==(const WalkedState&) const = default;
};

// What stands at a byte column of a line.
enum class ColumnKind : uint8_t {
  OUTSIDE,    // not in a part's MML: a header, a string, a comment, or past a failing command
  BLANK,      // a space or tab of a part's MML
  MML,        // any other byte of a part's MML that the tool passes on: notes, lengths, commands
  COMMAND,    // a C, l or key-signature command the tool takes; the state is the one it sets
  CONSTRUCT,  // a brace construct that converts
  FAILED,     // a command or construct that raises an error; the state is the one before it
};

struct ColumnState {
  ColumnKind kind = ColumnKind::OUTSIDE;
  size_t start = 0;  // the byte, command or construct there, in the line's bytes
  size_t end = 0;
  char part_letter = 0;  // of the header that opened the part's MML
  WalkedState state;     // in force there
};

// Walks a stretch of whole lines, which is followed by kTextPadding
// readable bytes, from the state before it to the state after it.
void walk_states(std::string_view lines, WalkedState& state);

// Walks the stretch up to byte `column` of its line `line_index` (from 0)
// and says what stands there, in the state there.
ColumnState walk_to_column(std::string_view lines, const WalkedState& state, size_t line_index,
                           size_t column);

}  // namespace vodiv
