#include "lsp/features/semantic_tokens.h"

#include <algorithm>

#include "lsp/document/spanned_document.h"

namespace vodiv {

namespace {

uint32_t token_type(SpanKind kind) {
  switch (kind) {
    case SpanKind::COMMENT:
      return TOKEN_COMMENT;
    case SpanKind::STRING:
      return TOKEN_STRING;
    case SpanKind::PART_HEADER:
      return TOKEN_KEYWORD;
    case SpanKind::COMMAND:
      return TOKEN_FUNCTION;
    case SpanKind::KEY_SIGNATURE:
      return TOKEN_TYPE;
    case SpanKind::CONSTRUCT:
      return TOKEN_OPERATOR;
    case SpanKind::NUMBER:
      break;
  }
  return TOKEN_NUMBER;
}

// The stretches an error of the document can fall on.
bool can_fail(SpanKind kind) {
  return kind == SpanKind::COMMAND || kind == SpanKind::CONSTRUCT ||
         kind == SpanKind::KEY_SIGNATURE;
}

// Turns each line's spans into tokens: a command or construct is cut
// around its numbers, and it and its numbers carry the modifier when an
// error falls on it.
class TokenMaker {
 public:
  TokenMaker(const CheckedDocument& document,
             const std::function<void(const SemanticToken&)>& visit)
      : document_(document), visit_(visit) {}

  void line(const SpannedLine& line) {
    const auto& spans = line.spans;
    for (size_t index = 0; index < spans.size();) {
      const LexicalSpan& span = spans[index++];
      const uint32_t type = token_type(span.kind);
      if (!can_fail(span.kind)) {
        emit(line.line_number, type, span.start, span.end, 0);
        continue;
      }
      const uint32_t modifiers = fails(line.line_number, span) ? kInvalidModifier : 0;
      size_t from = span.start;
      for (; index < spans.size() && spans[index].kind == SpanKind::NUMBER; ++index) {
        emit(line.line_number, type, from, spans[index].start, modifiers);
        emit(line.line_number, TOKEN_NUMBER, spans[index].start, spans[index].end, modifiers);
        from = spans[index].end;
      }
      emit(line.line_number, type, from, span.end, modifiers);
    }
  }

 private:
  // An error's stretch runs from the first byte of what it concerns.
  bool fails(uint64_t line_number, const LexicalSpan& span) {
    const auto& diagnostics = document_.diagnostics();
    while (next_ < diagnostics.size() && diagnostics[next_].line_number < line_number) {
      ++next_;
    }
    for (size_t index = next_;
         index < diagnostics.size() && diagnostics[index].line_number == line_number; ++index) {
      const PlacedDiagnostic& diagnostic = diagnostics[index];
      const size_t end = std::max<size_t>(diagnostic.end_column, diagnostic.begin + 1);
      if (is_failure(diagnostic.code) && diagnostic.begin < span.end && span.start < end) {
        return true;
      }
    }
    return false;
  }

  // A span that a lone carriage return cuts in two is left out: a token
  // stays on one of the editor's lines.
  void emit(uint64_t line_number, uint32_t type, size_t start, size_t end, uint32_t modifiers) {
    if (start >= end) {
      return;
    }
    const Range range = document_.byte_range(line_number, start, end);
    if (range.start.line != range.end.line || range.start == range.end) {
      return;
    }
    visit_(
        SemanticToken{range.start, range.end.character - range.start.character, type, modifiers});
  }

  const CheckedDocument& document_;
  const std::function<void(const SemanticToken&)>& visit_;
  size_t next_ = 0;  // the first diagnostic not on an earlier line
};

}  // namespace

void visit_semantic_tokens(const CheckedDocument& document,
                           const std::function<void(const SemanticToken&)>& visit) {
  TokenMaker maker(document, visit);
  visit_spanned_lines(document, [&](const SpannedLine& line) { maker.line(line); });
}

std::array<uint32_t, 5> TokenDeltas::next(const SemanticToken& token) {
  const uint32_t line = token.start.line - last_.line;
  const uint32_t character =
      line == 0 ? token.start.character - last_.character : token.start.character;
  last_ = token.start;
  return {line, character, token.length, token.type, token.modifiers};
}

}  // namespace vodiv
