/*
 * Runs a checked document's Shift_JIS text through the lexer in blocks of lines, and turns byte
 * spans within a line into ranges.
 */
#include "lsp/spanned_document.h"

#include <algorithm>

#include "host/byte_io.h"
#include "host/text_file.h"

namespace vodiv {

void visit_spanned_lines(const CheckedDocument& document, const SpannedLineSink& sink) {
  ViewSource source(document.shift_jis);
  TextReader reader = make_text_reader(source, size_t{1} << 16);
  // Lives outside the loop, so every block of lines is read with the same state.
  LexicalState state;
  std::string_view lines;
  while (read_text_lines(reader, lines) == ReadStatus::LINES) {
    read_lexical_spans(lines, state, sink);
  }
}

Range place_span(const CheckedDocument& document, uint64_t line_number, size_t start, size_t end) {
  const PositionMap& map = document.positions;
  Range range;
  range.start = map.position(document.shift_jis, line_number, start, ByteSide::START);
  range.end = map.position(document.shift_jis, line_number, std::max(start, end), ByteSide::END);
  // The two ends are looked up with different sides, so their order is enforced again on the
  // positions.
  range.end = std::max(range.start, range.end);
  return range;
}

}  // namespace vodiv
