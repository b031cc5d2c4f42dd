#pragma once

#include <optional>
#include <string>

#include "diag/messages.h"
#include "lsp/document/song_states.h"

namespace vodiv {

// The hover at a place the conversion recorded no construct for: in a
// part's MML, the state in force there; on a construct that converts (one
// the conversion did not come to), its expansion as the construct hover
// shows it. None for blanks and outside a part's MML.
std::optional<std::string> place_hover_markdown(const PositionReading& song,
                                                MessageLanguage language);

}  // namespace vodiv
