#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "brace/explain.h"
#include "diag/messages.h"

namespace vodiv {

// The texts of vodiv-check's page, in English and Japanese, as UTF-8.

enum class PageText : uint8_t {
  HEADING,  // the page's own heading
  BENDS,    // the summary's counts
  CONTINUOUS,
  WARNINGS,
  ERRORS,
  PARTS,
  SONG,        // the heading over the song's text
  CONSTRUCTS,  // the heading over the cards
  NO_CONSTRUCTS,
  ERROR,  // a diagnostic's severity
  WARNING,
  LENGTH,  // the figures of a card
  DELAY,
  SPEED,
  DISTANCE,
  STEPS,
  RATE,
  NOTES,
  SHARES,
  WORKING,
  CLOCKS_AXIS,  // the axes of the pictures
  SEMITONES_AXIS,
  PERIOD_AXIS,
  BEND_CARD,  // what a card shows
  CONTINUOUS_CARD,
};

std::string_view page_text(PageText text, MessageLanguage language);

std::string part_name(char letter, MessageLanguage language);
// A part in the summary's key of colours, with its number of constructs.
std::string part_legend(char letter, size_t constructs, MessageLanguage language);
std::string place_text(uint64_t line_number, size_t column, MessageLanguage language);
// The places a card's construct stands in: the count before the list, and
// the places that the list leaves out after it.
std::string places_text(size_t places, MessageLanguage language);
std::string unlisted_places_text(size_t unlisted, MessageLanguage language);
// The kinds of construct that a large song's page gives no card.
std::string uncarded_text(size_t kinds, size_t places, MessageLanguage language);
std::string clocks_text(int64_t clocks, MessageLanguage language);
std::string speed_text(int speed, MessageLanguage language);
std::string distance_text(const BraceExplanation& explanation, MessageLanguage language);
std::string rate_text(int rate, MessageLanguage language);
std::string split_text(const BraceExplanation& explanation, MessageLanguage language);

// What a picture shows, for readers that cannot see it.
struct BendPictureFacts {
  std::string_view first;  // the notes as written, UTF-8
  std::string_view second;
  int reached_at = 0;  // the clock at which the end note is reached
};
std::string bend_picture_text(const BraceExplanation& explanation, const BendPictureFacts& facts,
                              MessageLanguage language);
std::string shares_picture_text(const BraceExplanation& explanation, MessageLanguage language);

}  // namespace vodiv
