/*
 * Reads a checked document's text in blocks of lines and hands its lexical spans to the sink, with
 * a way for the span reader to ask where the check found failures. The lexical state and the error
 * lookup are made once, outside the loop, so each block goes on from where the one before stopped.
 */
#include "lsp/document/spanned_document.h"

#include "host/byte_io.h"
#include "host/text_file.h"

namespace vodiv {

namespace {

// The errors of the document, asked for in file order: only the first of
// the line's diagnostics is kept track of between questions.
class ErrorPlaces {
 public:
  explicit ErrorPlaces(const CheckedDocument& document) : diagnostics_(document.diagnostics()) {}

  bool at(uint64_t line_number, size_t column) {
    // Diagnostics of earlier lines are passed for good, so line numbers must not fall between
    // calls; columns within one line may come in any order.
    while (next_ < diagnostics_.size() && diagnostics_[next_].line_number < line_number) {
      ++next_;
    }
    for (size_t index = next_;
         index < diagnostics_.size() && diagnostics_[index].line_number == line_number; ++index) {
      const PlacedDiagnostic& diagnostic = diagnostics_[index];
      if (diagnostic.begin == column && is_failure(diagnostic.code)) {
        return true;
      }
    }
    return false;
  }

 private:
  const std::deque<PlacedDiagnostic>& diagnostics_;
  size_t next_ = 0;
};

}  // namespace

void visit_spanned_lines(const CheckedDocument& document, const SpannedLineSink& sink) {
  ViewSource source(document.shift_jis());
  TextReader reader = make_text_reader(source, size_t{1} << 16);
  LexicalState state;
  ErrorPlaces errors(document);
  const FailsAt fails_at = [&](uint64_t line_number, size_t column) {
    return errors.at(line_number, column);
  };
  std::string_view lines;
  while (read_text_lines(reader, lines) == ReadStatus::LINES) {
    read_lexical_spans(lines, state, sink, fails_at);
  }
}

}  // namespace vodiv
