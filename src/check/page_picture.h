#pragma once

#include <string>
#include <string_view>

#include "brace/explain.h"
#include "diag/messages.h"

namespace vodiv {

// The inline SVG picture of a card, drawn from the figures of --explain.
struct PictureRequest {
  const BraceExplanation& explanation;  // of a construct that expands
  MessageLanguage language = MessageLanguage::ENGLISH;
};

// The pitch over the clocks: held for the delay, then a step of the rate
// every `speed` clocks, never past the end note. Each step is a circle of
// class "step".
void append_bend_picture(std::string& out, const PictureRequest& request);

// One bar across the construct's clocks, a piece of class "share" for each note.
void append_shares_picture(std::string& out, const PictureRequest& request);

}  // namespace vodiv
