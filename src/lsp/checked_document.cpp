/*
 * Runs the conversion over an editor's text and records what it reports at the editor's positions,
 * so later questions can be answered without converting again. check_document() builds the
 * position map and state index first, then feeds the Shift_JIS text to the conversion, whose
 * callbacks reach a Placer that appends to the document. Records refer to shared lines, settings
 * and expansion text by index or offset, which the member functions resolve. The two lookups at
 * the end search the placed constructs by position or range.
 */
#include "lsp/checked_document.h"

#include <algorithm>

#include "convert/convert_file.h"
#include "host/byte_io.h"

namespace vodiv {

namespace {

Range place(const CheckedDocument& document, uint64_t line_number, size_t column,
            size_t end_column) {
  const PositionMap& map = document.positions;
  Range range;
  range.start = map.position(document.shift_jis, line_number, column, ByteSide::START);
  // An end column before the start column is raised to it, so column 9 with end column 0 asks for
  // 9 on both sides.
  range.end =
      map.position(document.shift_jis, line_number, std::max(column, end_column), ByteSide::END);
  // The two sides are mapped separately, so this keeps the end from preceding the start in the
  // editor's positions too.
  range.end = std::max(range.start, range.end);
  return range;
}

constexpr char kCtrlZ = '\x1A';

// The line as the tool reads it: without its carriage returns, and cut at a
// Ctrl-Z, which ends the tool's text.
std::string tool_line(std::string_view shift_jis, size_t start) {
  std::string line;
  // The line feed is kept and ends the line, while a Ctrl-Z is left out: "ab\r\ncd" from 0 gives
  // "ab\n". A start at or past the end gives an empty line.
  for (size_t pos = start; pos < shift_jis.size() && shift_jis[pos] != kCtrlZ; ++pos) {
    if (shift_jis[pos] != '\r') {
      line += shift_jis[pos];
    }
    if (shift_jis[pos] == '\n') {
      break;
    }
  }
  return line;
}

// The end is exclusive: a range from column 4 to 7 holds 4 and 6 but not 7, and an empty range
// holds nothing.
bool holds(const Range& range, Position position) {
  return range.start <= position && position < range.end;
}

// Places each report and construct as the conversion comes to it, keeping
// only what later answers need.
class Placer final : public ConversionObserver {
 public:
  explicit Placer(CheckedDocument& document) : document_(document) {}

  void diagnostic(const DiagnosticRecord& record, std::string_view) override {
    PlacedDiagnostic placed;
    // Line number 0 names no line, so begin, begin_at and line_start then keep their defaults.
    if (record.line_number != 0) {
      // Its begin first: positions are found fastest in file order.
      placed.begin = static_cast<uint32_t>(record.begin);
      placed.begin_at = document_.positions.position(document_.shift_jis, record.line_number,
                                                     record.begin, ByteSide::START);
      placed.line_start = static_cast<uint32_t>(document_.positions.line_start(record.line_number));
    }
    placed.range = place(document_, record.line_number, record.column, record.end_column);
    placed.line_number = static_cast<uint32_t>(record.line_number);
    placed.column = static_cast<uint32_t>(record.column);
    placed.end_column = static_cast<uint32_t>(record.end_column);
    placed.whole_note_count = record.whole_note_count;
    placed.code = record.code;
    // Without settings the index stays kNoSettings, which readers must check before indexing.
    if (record.settings != nullptr) {
      placed.settings = document_.keep_settings(*record.settings);
    }
    document_.diagnostics.push_back(placed);
  }

  // The editor shows every error of the song, and what converts around them.
  bool resumes_after_error() override { return true; }

  void expansion(const ExpansionRecord& record) override {
    // Only the last entry is compared, so a line is kept once as long as its constructs are
    // reported one after another.
    if (document_.lines.empty() || document_.lines.back().line_number != record.line_number) {
      document_.lines.push_back(
          ExpansionLine{static_cast<uint32_t>(record.line_number),
                        static_cast<uint32_t>(document_.positions.line_start(record.line_number))});
    }
    const uint32_t settings = document_.keep_settings(*record.settings);
    PlacedExpansion placed;
    placed.range = place(document_, record.line_number, record.column, record.end_column);
    placed.line = static_cast<uint32_t>(document_.lines.size() - 1);
    placed.settings = settings;
    placed.column = static_cast<uint32_t>(record.column);
    placed.end_column = static_cast<uint32_t>(record.end_column);
    // Offsets are stored because expansion_text may reallocate as it grows: three bytes appended
    // to ten give 10 and 13.
    placed.expansion = static_cast<uint32_t>(document_.expansion_text.size());
    document_.expansion_text += record.expansion;
    placed.expansion_end = static_cast<uint32_t>(document_.expansion_text.size());
    document_.expansions.push_back(placed);
  }

 private:
  CheckedDocument& document_;
};

}  // namespace

// The view points into expansion_text, so it must not outlive the document or a change to that
// string.
std::string_view CheckedDocument::expansion_of(const PlacedExpansion& expansion) const {
  return std::string_view(expansion_text)
      .substr(expansion.expansion, expansion.expansion_end - expansion.expansion);
}

std::string CheckedDocument::line_at(uint32_t start) const {
  return tool_line(shift_jis, start);
}

uint32_t CheckedDocument::keep_settings(const FileSettings& in_force) {
  // Only the latest settings are compared, so A, A, B, A is stored as A, B, A with indices 0, 0,
  // 1, 2.
  if (settings.empty() || !(settings.back() == in_force)) {
    settings.push_back(in_force);
  }
  return static_cast<uint32_t>(settings.size() - 1);
}

ExpansionNote CheckedDocument::note_of(const PlacedExpansion& expansion) const {
  const ExpansionLine& line = lines[expansion.line];
  return ExpansionNote{
      line.line_number,     tool_line(shift_jis, line.start),     expansion.column,
      expansion.end_column, std::string(expansion_of(expansion)), settings[expansion.settings]};
}

CheckedDocument check_document(const std::string& name, std::string utf8_text,
                               PositionEncoding encoding) {
  CheckedDocument document;
  {
    // The text's characters are let go of once the map and the state index
    // keep what they need.
    DocumentText text(utf8_text);
    // Swapping with a temporary releases the string's storage at once, which clear() need not do.
    std::string().swap(utf8_text);
    document.positions = PositionMap(text.shift_jis(), text.characters(), encoding);
    document.states = index_song_states(text.shift_jis(), text.characters(), encoding);
    // Taken last, since the map and the index are built from the text's own Shift_JIS just before.
    document.shift_jis = text.take_shift_jis();
  }
  ViewSource source(document.shift_jis);
  // Not longer than the text but for some long expansions; the room kept is
  // only touched as it fills.
  document.expansion_text.reserve(document.shift_jis.size());
  // The placer looks up positions during the conversion, so the map and shift_jis must already be
  // in place.
  Placer placer(document);
  observe_conversion(name, source, placer);
  return document;
}

const PlacedExpansion* expansion_at(const CheckedDocument& document, Position position) {
  // In file order the ranges rise, and none overlaps the next.
  const auto after = std::upper_bound(
      document.expansions.begin(), document.expansions.end(), position,
      [](Position at, const PlacedExpansion& expansion) { return at < expansion.range.start; });
  // The search finds the first construct starting after the position, so only the one before it
  // can hold it. With constructs at columns 0 to 5 and 8 to 12, position 6 picks the first, which
  // holds() then rejects.
  if (after == document.expansions.begin()) {
    return nullptr;
  }
  const PlacedExpansion& candidate = *(after - 1);
  return holds(candidate.range, position) ? &candidate : nullptr;
}

std::vector<const PlacedExpansion*> expansions_touching(const CheckedDocument& document,
                                                        const Range& range) {
  std::vector<const PlacedExpansion*> found;
  for (const PlacedExpansion& expansion : document.expansions) {
    // An empty range, such as a bare cursor, counts as a point. Otherwise both must share some
    // text: a range ending at column 8 does not touch a construct starting there.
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
