#include "lsp/checked_document.h"

#include <algorithm>
#include <cstring>

namespace vodiv {

namespace {

// The text as a source that hands out what it holds.
class TextSource final : public ByteSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  ReadResult read(char* data, size_t size) override {
    const size_t count = std::min(size, text_.size() - pos_);
    std::memcpy(data, text_.data() + pos_, count);
    pos_ += count;
    return ReadResult{count, false};
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

Range place(const DocumentText& text, uint64_t line_number, size_t column, size_t end_column,
            PositionEncoding encoding) {
  Range range;
  range.start = text.position(line_number, column, ByteSide::START, encoding);
  range.end = text.position(line_number, std::max(column, end_column), ByteSide::END, encoding);
  range.end = std::max(range.start, range.end);
  return range;
}

bool holds(const Range& range, Position position) {
  return range.start <= position && position < range.end;
}

}  // namespace

CheckedDocument check_document(const std::string& name, std::string_view utf8_text,
                               PositionEncoding encoding) {
  const DocumentText text(utf8_text);
  TextSource source(text.shift_jis());
  CheckedFile file = check_source(name, source, true);
  CheckedDocument document;
  for (CheckItem& item : file.items) {
    if (const auto* record = std::get_if<DiagnosticRecord>(&item)) {
      document.diagnostics.push_back(PlacedDiagnostic{
          *record, place(text, record->line_number, record->column, record->end_column, encoding)});
    } else {
      ExpansionNote& note = std::get<ExpansionNote>(item);
      const Range range = place(text, note.line_number, note.column, note.end_column, encoding);
      document.expansions.push_back(PlacedExpansion{std::move(note), range});
    }
  }
  return document;
}

const PlacedExpansion* expansion_at(const CheckedDocument& document, Position position) {
  for (const PlacedExpansion& expansion : document.expansions) {
    if (holds(expansion.range, position)) {
      return &expansion;
    }
  }
  return nullptr;
}

std::vector<const PlacedExpansion*> expansions_touching(const CheckedDocument& document,
                                                        const Range& range) {
  std::vector<const PlacedExpansion*> found;
  for (const PlacedExpansion& expansion : document.expansions) {
    const bool touches = range.start == range.end ? holds(expansion.range, range.start)
                                                  : expansion.range.start < range.end &&
                                                        range.start < expansion.range.end;
    if (touches) {
      found.push_back(&expansion);
    }
  }
  return found;
}

}  // namespace vodiv
