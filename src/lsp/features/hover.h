#pragma once

#include <string>

#include "brace/explain.h"
#include "check/expansion_note.h"

namespace vodiv {

// The hover of an expanded construct, in Markdown: the construct and its
// expansion, the figures it was worked out from, the words of --explain and
// a small picture of the bend's course or of the shares.
std::string hover_markdown(const ExpansionNote& note);

// The pictures alone, as lines of text.
std::string bend_picture(const BraceExplanation& explanation);
std::string shares_picture(const BraceExplanation& explanation);

}  // namespace vodiv
