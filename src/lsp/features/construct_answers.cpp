/*
 * Answers hovers, hints and replacements from what the checked document holds. Expansions are kept
 * in Shift_JIS and turned into UTF-8 as each is handed out.
 */
#include "lsp/features/construct_answers.h"

#include <utility>

#include "host/charset.h"
#include "lsp/features/hover.h"
#include "lsp/features/state_hover.h"

namespace vodiv {

std::optional<HoverAnswer> hover_answer(const CheckedDocument* document, Position position,
                                        MessageLanguage language) {
  if (document == nullptr) {
    return std::nullopt;
  }
  // An expanded construct goes before the state: the line is read for its settings only where no
  // expansion stands.
  const PlacedExpansion* expansion = document->expansion_at(position);
  if (expansion != nullptr) {
    return HoverAnswer{hover_markdown(document->note_of(*expansion)),
                       document->range_of(*expansion)};
  }
  const std::optional<PositionReading> song = document->reading_at(position);
  if (!song.has_value()) {
    return std::nullopt;
  }
  std::optional<std::string> markdown = place_hover_markdown(*song, language);
  if (!markdown.has_value()) {
    return std::nullopt;
  }
  return HoverAnswer{std::move(*markdown), song->range};
}

void visit_hints(const CheckedDocument* document, const Range& range,
                 const std::function<void(const ExpansionAnswer&)>& visit) {
  if (document == nullptr) {
    return;
  }
  // One answer is filled again for each construct, so a visitor must copy what it keeps after it
  // returns.
  ExpansionAnswer answer;
  for (const PlacedExpansion& expansion : document->expansions()) {
    answer.range = document->range_of(expansion);
    const Position at = answer.range.end;
    // Both ends of the range count, and only the construct's end is tested: one that starts before
    // the range and ends in it is handed over, one that starts in it and ends after it is not.
    if (at < range.start || range.end < at) {
      continue;
    }
    answer.text = shift_jis_to_utf8_replacing(document->expansion_of(expansion));
    visit(answer);
  }
}

void visit_replacements(const CheckedDocument* document, const Range& range,
                        const std::function<void(const ExpansionAnswer&)>& visit) {
  if (document == nullptr) {
    return;
  }
  ExpansionAnswer answer;
  // Chosen by touching the range, not by where they end as the hints are.
  for (const PlacedExpansion* expansion : document->expansions_touching(range)) {
    answer.range = document->range_of(*expansion);
    answer.text = shift_jis_to_utf8_replacing(document->expansion_of(*expansion));
    visit(answer);
  }
}

}  // namespace vodiv
