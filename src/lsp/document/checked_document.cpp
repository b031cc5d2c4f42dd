#include "lsp/document/checked_document.h"

#include <algorithm>

#include "convert/convert_file.h"
#include "host/byte_io.h"
#include "host/text_file.h"
#include "scanner/scanner.h"

namespace vodiv {

namespace {

bool holds(const Range& range, Position position) {
  return range.start <= position && position < range.end;
}

}  // namespace

// Places each report and construct as the conversion comes to it, keeping
// only what later answers need, and the state at the checkpoints.
class CheckedDocument::Placer final : public ConversionObserver {
 public:
  explicit Placer(CheckedDocument& document) : document_(document) {}

  void diagnostic(const DiagnosticRecord& record, std::string_view) override {
    PlacedDiagnostic placed;
    if (record.line_number != 0) {
      // Its begin first: positions are found fastest in file order.
      placed.begin = static_cast<uint32_t>(record.begin);
      placed.begin_at = document_.index_.position(document_.shift_jis_, record.line_number,
                                                  record.begin, ByteSide::START);
    }
    placed.range = document_.byte_range(record.line_number, record.column, record.end_column);
    placed.line_number = static_cast<uint32_t>(record.line_number);
    placed.column = static_cast<uint32_t>(record.column);
    placed.end_column = static_cast<uint32_t>(record.end_column);
    placed.whole_note_count = record.whole_note_count;
    placed.code = record.code;
    if (record.settings != nullptr) {
      placed.settings = document_.keep_settings(*record.settings);
    }
    document_.diagnostics_.push_back(placed);
  }

  // The editor shows every error of the song, and what converts around them.
  bool resumes_after_error() override { return true; }

  void expansion(const ExpansionRecord& record) override {
    PlacedExpansion placed;
    placed.line_number = static_cast<uint32_t>(record.line_number);
    placed.settings = document_.keep_settings(*record.settings);
    placed.column = static_cast<uint32_t>(record.column);
    placed.end_column = static_cast<uint32_t>(record.end_column);
    placed.expansion = static_cast<uint32_t>(document_.expansion_text_.size());
    document_.expansion_text_ += record.expansion;
    document_.expansions_.push_back(placed);
  }

  void line_begins(uint64_t line_number, const FileSettings& settings, bool in_string) override {
    document_.states_.line_begins(line_number, CarriedState{in_string, settings}, length_command_);
  }

  void length_taken(std::string_view command) override { length_command_.assign(command); }

 private:
  CheckedDocument& document_;
  std::string length_command_;  // the last l command taken
};

CheckedDocument CheckedDocument::check(const std::string& name, std::string utf8_text,
                                       PositionEncoding encoding) {
  CheckedDocument document;
  {
    // The text's characters are let go of once the index keeps what it
    // needs of them.
    DocumentText text(utf8_text);
    std::string().swap(utf8_text);
    document.index_ = LineIndex(text.shift_jis(), text.characters(), encoding);
    document.shift_jis_ = text.take_shift_jis();
  }
  ViewSource source(document.shift_jis_);
  // Not longer than the text but for some long expansions; the room kept is
  // only touched as it fills.
  document.expansion_text_.reserve(document.shift_jis_.size());
  Placer placer(document);
  observe_conversion(name, source, placer);
  return document;
}

Range CheckedDocument::byte_range(uint64_t line_number, size_t start, size_t end) const {
  Range range;
  range.start = index_.position(shift_jis_, line_number, start, ByteSide::START);
  range.end = index_.position(shift_jis_, line_number, std::max(start, end), ByteSide::END);
  range.end = std::max(range.start, range.end);
  return range;
}

Range CheckedDocument::range_of(const PlacedExpansion& expansion) const {
  return byte_range(expansion.line_number, expansion.column, expansion.end_column);
}

std::string_view CheckedDocument::expansion_of(const PlacedExpansion& expansion) const {
  const auto after = std::upper_bound(
      expansions_.begin(), expansions_.end(), expansion,
      [](const PlacedExpansion& sought, const PlacedExpansion& placed) {
        return sought.line_number < placed.line_number ||
               (sought.line_number == placed.line_number && sought.column < placed.column);
      });
  const size_t end = after == expansions_.end() ? expansion_text_.size() : after->expansion;
  return std::string_view(expansion_text_).substr(expansion.expansion, end - expansion.expansion);
}

std::string CheckedDocument::tool_line(uint64_t line_number) const {
  std::string line;
  tool_text(shift_jis_, index_.line_start(line_number), index_.line_end(shift_jis_, line_number),
            line);
  line.resize(line.size() - kTextPadding);
  return line;
}

const FileSettings& CheckedDocument::settings_of(const PlacedExpansion& expansion) const {
  return settings_[expansion.settings];
}

const FileSettings* CheckedDocument::settings_of(const PlacedDiagnostic& diagnostic) const {
  return diagnostic.settings == kNoSettings ? nullptr : &settings_[diagnostic.settings];
}

uint32_t CheckedDocument::keep_settings(const FileSettings& in_force) {
  if (settings_.empty() || !(settings_.back() == in_force)) {
    settings_.push_back(in_force);
  }
  return static_cast<uint32_t>(settings_.size() - 1);
}

ExpansionNote CheckedDocument::note_of(const PlacedExpansion& expansion) const {
  return ExpansionNote{
      expansion.line_number, tool_line(expansion.line_number),     expansion.column,
      expansion.end_column,  std::string(expansion_of(expansion)), settings_of(expansion)};
}

std::pair<size_t, size_t> CheckedDocument::expansions_on(uint32_t editor_line) const {
  const uint64_t line_number = index_.line_of(editor_line);
  const auto first = std::lower_bound(
      expansions_.begin(), expansions_.end(), line_number,
      [](const PlacedExpansion& placed, uint64_t line) { return placed.line_number < line; });
  auto last = first;
  while (last != expansions_.end() && last->line_number == line_number) {
    ++last;
  }
  return {static_cast<size_t>(first - expansions_.begin()),
          static_cast<size_t>(last - expansions_.begin())};
}

const PlacedExpansion* CheckedDocument::expansion_at(Position position) const {
  // On a line the ranges rise, and none overlaps the next.
  const auto [first, last] = expansions_on(position.line);
  for (size_t index = first; index < last; ++index) {
    const Range range = range_of(expansions_[index]);
    if (position < range.start) {
      break;
    }
    if (holds(range, position)) {
      return &expansions_[index];
    }
  }
  return nullptr;
}

const PlacedExpansion* CheckedDocument::expansion_started_before(Position position) const {
  const auto [first, last] = expansions_on(position.line);
  const PlacedExpansion* found = nullptr;
  for (size_t index = first; index < last && range_of(expansions_[index]).start < position;
       ++index) {
    found = &expansions_[index];
  }
  return found;
}

std::vector<const PlacedExpansion*> CheckedDocument::expansions_touching(const Range& range) const {
  std::vector<const PlacedExpansion*> found;
  for (const PlacedExpansion& expansion : expansions_) {
    const Range at = range_of(expansion);
    const bool touches = range.start == range.end ? holds(at, range.start)
                                                  : at.start < range.end && range.start < at.end;
    if (touches) {
      found.push_back(&expansion);
    }
  }
  return found;
}

std::optional<PositionReading> CheckedDocument::reading_at(Position position) const {
  return states_.reading_at(shift_jis_, index_, position);
}

CarriedState CheckedDocument::state_before_line(uint64_t line_number) const {
  return states_.state_before_line(shift_jis_, index_, line_number);
}

}  // namespace vodiv
