/*
 * Turns the reading of one position into hover text, choosing by the kind of column found there. A
 * construct is read and expanded afresh for the construct hover; MML, commands and failed places
 * share the state hover; the rest give nothing.
 */
#include "lsp/features/state_hover.h"

#include "brace/brace_reader.h"
#include "host/charset.h"
#include "lsp/features/hover.h"
#include "lsp/features/lsp_messages.h"

namespace vodiv {

namespace {

// The construct as the conversion would have expanded it there.
ExpansionNote construct_note(const PositionReading& song) {
  const FileSettings& settings = song.place.state.carried.settings;
  // The settings are those carried to this place, and the note gets the same ones, so its text and
  // figures rest on one basis.
  const BraceReading reading = read_brace(song.line, song.place.start, &settings);
  ByteBuffer block;
  OutputLine output{block, 0};
  write_expansion(reading, output);
  return ExpansionNote{song.line_number,          song.line, song.place.start, song.place.end,
                       std::string(block.view()), settings};
}

}  // namespace

std::optional<std::string> place_hover_markdown(const PositionReading& song,
                                                MessageLanguage language) {
  const ColumnState& place = song.place;
  switch (place.kind) {
    case ColumnKind::OUTSIDE:
    case ColumnKind::BLANK:
      return std::nullopt;
    case ColumnKind::CONSTRUCT:
      return hover_markdown(construct_note(song));
    case ColumnKind::MML:
    case ColumnKind::COMMAND:
    case ColumnKind::FAILED:
      break;
  }
  // The end offset is left out: 4 and 7 take bytes 4 to 6. The cut comes before the conversion to
  // UTF-8, which can shift offsets.
  const std::string_view what =
      std::string_view(song.line).substr(place.start, place.end - place.start);
  const StateFacts facts{shift_jis_to_utf8_replacing(what), place.part_letter,
                         place.kind == ColumnKind::FAILED, &place.state};
  return state_hover_text(facts, language);
}

}  // namespace vodiv
