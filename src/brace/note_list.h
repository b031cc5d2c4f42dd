#pragma once

#include <cstddef>
#include <string_view>

#include "brace/brace.h"

namespace vodiv {

// Reads the body from the '{' at brace_pos: the tokens, the first two pitches
// and the number of notes. On success body_end is the position of the '}'.
ResultCode read_brace_notes(std::string_view line, size_t brace_pos,
                            const KeySignature& key_signature, BraceNotes& notes, size_t& body_end,
                            Diagnostics& diagnostics);

}  // namespace vodiv
