#include "lsp/features/state_hover.h"

#include "brace/brace_reader.h"
#include "host/charset.h"
#include "lsp/features/hover.h"
#include "lsp/features/lsp_messages.h"
#include "mml/count_notation.h"
#include "mml/notes.h"

namespace vodiv {

namespace {

// The construct as the conversion would have expanded it there.
ExpansionNote construct_note(const PositionReading& song) {
  const FileSettings& settings = song.place.state.carried.settings;
  const BraceReading reading = read_brace(song.line, song.place.start, &settings);
  ByteBuffer block;
  OutputLine output{block, 0};
  write_expansion(reading, output);
  return ExpansionNote{song.line_number,          song.line, song.place.start, song.place.end,
                       std::string(block.view()), settings};
}

// A note's own length: the letter, its accidentals, then the count
// notation and its dots as a length takes them; the default length when
// none is written. 0 for anything else or a length that does not convert.
int note_clocks(std::string_view line, size_t start, const FileSettings& settings, size_t& end) {
  end = start;
  if (start >= line.size() || !has_class(line[start], NOTE_LETTER)) {
    return 0;
  }
  size_t pos = start + 1;
  while (pos < line.size() && has_class(line[pos], ACCIDENTAL)) {
    ++pos;
  }
  const bool sharp = pos < line.size() && line[pos] == '#';
  const CountNumber count = read_count_number(line, sharp ? pos + 1 : pos);
  if (count.bad_hex || (sharp && !count.hex && count.digits.digits == 0) ||
      count.digits.fourth_digit) {
    return 0;
  }
  const bool written = count.hex || count.digits.digits > 0;
  const int number = count.hex ? count.hex_value
                     : written ? count.digits.value
                               : settings.default_note_count;
  pos = written ? count.end : pos;
  const size_t dots = count_dots(line, pos);
  end = pos + dots;
  const Clocks clocks = length_to_clocks(static_cast<int16_t>(number), written && !sharp,
                                         settings.whole_note_count, dots);
  return clocks.value >= 1 && clocks.value <= 255 ? clocks.value : 0;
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
  const std::string_view what =
      std::string_view(song.line).substr(place.start, place.end - place.start);
  StateFacts facts{shift_jis_to_utf8_replacing(what),
                   place.part_letter,
                   place.kind == ColumnKind::FAILED,
                   &place.state,
                   0,
                   {}};
  if (place.kind == ColumnKind::MML) {
    size_t end = place.start;
    facts.note_clocks = note_clocks(song.line, place.start, place.state.carried.settings, end);
    facts.note = std::string(std::string_view(song.line).substr(place.start, end - place.start));
  }
  return state_hover_text(facts, language);
}

}  // namespace vodiv
