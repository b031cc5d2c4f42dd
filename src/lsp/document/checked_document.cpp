/*
 * Converts a song's text and keeps what the conversion reported, placed where the editor shows it,
 * so that an edit can redo part of the work. A check turns the text into Shift_JIS, indexes it and
 * converts it, while an observer files each report and construct into the findings. An edit
 * splices the changed lines into text and index, converts from there until an old checkpoint's
 * state recurs, then splices the new findings in; the steps depend on that order. Lookups search
 * by line number, so findings must stay in file order.
 */
#include "lsp/document/checked_document.h"

#include <algorithm>

#include "convert/convert_file.h"
#include "host/byte_buffer.h"
#include "host/byte_io.h"
#include "host/text_file.h"
#include "lsp/document/replace_items.h"
#include "lsp/document/text_edit.h"
#include "scanner/scanner.h"

namespace vodiv {

namespace {

// The end is outside, so where one construct ends and the next begins, the position belongs to the
// second.
bool holds(const Range& range, Position position) {
  return range.start <= position && position < range.end;
}

// Goes through a signed 64-bit sum so that a negative shift works: 10 moved by -3 gives 7.
uint32_t moved(uint32_t value, int64_t by) {
  return static_cast<uint32_t>(static_cast<int64_t>(value) + by);
}

// The first of the records, in file order, on or after the tool's line.
template <typename Records>
size_t first_on_or_after(const Records& records, uint64_t line_number) {
  // A binary search, so the records' line numbers must not fall; with no such record the result is
  // the record count.
  return static_cast<size_t>(std::lower_bound(records.begin(), records.end(), line_number,
                                              [](const auto& record, uint64_t line) {
                                                return record.line_number < line;
                                              }) -
                             records.begin());
}

}  // namespace

// Places each report and construct as the conversion comes to it, keeping
// only what later answers need, and the state at the checkpoints.
class CheckedDocument::Placer final : public ConversionObserver {
 public:
  // A conversion that starts midway passes in the l command in force there; one from the top
  // starts with none.
  Placer(CheckedDocument& document, Findings& found, std::string_view length_command = {})
      : document_(document), found_(found), length_command_(length_command) {}

  std::string_view length_command() const { return length_command_; }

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
    // Without settings the index stays kNoSettings, which settings_of answers with a null pointer.
    if (record.settings != nullptr) {
      placed.settings = document_.keep_settings(*record.settings);
    }
    found_.diagnostics.push_back(placed);
  }

  // The editor shows every error of the song, and what converts around them.
  bool resumes_after_error() override { return true; }

  void expansion(const ExpansionRecord& record) override {
    PlacedExpansion placed;
    placed.line_number = static_cast<uint32_t>(record.line_number);
    // The settings are read without a null test, unlike a diagnostic's, so an expansion must come
    // with them.
    placed.settings = document_.keep_settings(*record.settings);
    placed.column = static_cast<uint32_t>(record.column);
    placed.end_column = static_cast<uint32_t>(record.end_column);
    // Taken before the text is appended, so it is where this expansion starts: after a first one
    // of 4 bytes, the second starts at 4.
    placed.expansion = static_cast<uint32_t>(found_.expansion_text.size());
    found_.expansion_text += record.expansion;
    found_.expansions.push_back(placed);
  }

  void line_begins(uint64_t line_number, const FileSettings& settings, bool in_string) override {
    // Files the l command as it stands before this line, since length_taken changes it later.
    found_.states.line_begins(line_number, CarriedState{in_string, settings}, length_command_);
  }

  void length_taken(std::string_view command) override { length_command_.assign(command); }

 private:
  CheckedDocument& document_;
  Findings& found_;
  std::string length_command_;  // the last l command taken
};

void CheckedDocument::take_text(std::string_view utf8_text, PositionEncoding encoding) {
  DocumentText text(utf8_text);
  // The index must be built before the next statement moves the bytes out of the text.
  index_ = LineIndex(text.shift_jis(), text.characters(), encoding);
  shift_jis_ = text.take_shift_jis();
}

void CheckedDocument::convert(const std::string& name) {
  ViewSource source(shift_jis_);
  // Not longer than the text but for some long expansions; the room kept is
  // only touched as it fills.
  found_.expansion_text.reserve(shift_jis_.size());
  Placer placer(*this, found_);
  observe_conversion(name, source, placer);
}

CheckedDocument CheckedDocument::check(const std::string& name, std::string utf8_text,
                                       PositionEncoding encoding) {
  CheckedDocument document;
  document.take_text(utf8_text, encoding);
  // Swapping with an empty string gives the buffer back before the conversion starts; clear()
  // could keep its capacity.
  std::string().swap(utf8_text);
  document.convert(name);
  return document;
}

Range CheckedDocument::byte_range(uint64_t line_number, size_t start, size_t end) const {
  Range range;
  range.start = index_.position(shift_jis_, line_number, start, ByteSide::START);
  // An end before the start is raised to it, so a record with column 5 and end 0 gives an empty
  // range at 5.
  range.end = index_.position(shift_jis_, line_number, std::max(start, end), ByteSide::END);
  // Even with equal columns the end can come out first: a start is placed after the carriage
  // returns before its character, an end before them. The range is then empty at the start.
  range.end = std::max(range.start, range.end);
  return range;
}

Range CheckedDocument::range_of(const PlacedExpansion& expansion) const {
  return byte_range(expansion.line_number, expansion.column, expansion.end_column);
}

std::string_view CheckedDocument::expansion_of(const PlacedExpansion& expansion) const {
  const std::deque<PlacedExpansion>& expansions = found_.expansions;
  const std::string& expansion_text = found_.expansion_text;
  // Finds the next expansion by line and column, not by address, so a copy of the record serves as
  // well. With starts 0 and 4 in a text of 9 bytes, the first expansion is [0, 4) and the last [4,
  // 9).
  const auto after = std::upper_bound(
      expansions.begin(), expansions.end(), expansion,
      [](const PlacedExpansion& sought, const PlacedExpansion& placed) {
        return sought.line_number < placed.line_number ||
               (sought.line_number == placed.line_number && sought.column < placed.column);
      });
  const size_t end = after == expansions.end() ? expansion_text.size() : after->expansion;
  return std::string_view(expansion_text).substr(expansion.expansion, end - expansion.expansion);
}

std::string CheckedDocument::tool_line(uint64_t line_number) const {
  std::string line;
  tool_text(shift_jis_, index_.line_start(line_number), index_.line_end(shift_jis_, line_number),
            line);
  // Takes off the padding that tool_text puts after the line.
  line.resize(line.size() - kTextPadding);
  return line;
}

const FileSettings& CheckedDocument::settings_of(const PlacedExpansion& expansion) const {
  return settings_[expansion.settings];
}

const FileSettings* CheckedDocument::settings_of(const PlacedDiagnostic& diagnostic) const {
  // The pointer leads into settings_, which an edit may grow or clear, so it must not be kept
  // across one.
  return diagnostic.settings == kNoSettings ? nullptr : &settings_[diagnostic.settings];
}

uint32_t CheckedDocument::keep_settings(const FileSettings& in_force) {
  // Compares with the last entry alone, so a run of equal settings shares one, while A, B, A takes
  // three. Between whole checks entries are only added, which keeps the indices in older findings
  // good through an edit.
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
  // A lone carriage return starts a new line in the editor but not in the tool, so the result can
  // include constructs from neighbouring editor lines. If there are none, both indices are equal.
  const uint64_t line_number = index_.line_of(editor_line);
  const std::deque<PlacedExpansion>& expansions = found_.expansions;
  const size_t first = first_on_or_after(expansions, line_number);
  size_t last = first;
  while (last < expansions.size() && expansions[last].line_number == line_number) {
    ++last;
  }
  return {first, last};
}

const PlacedExpansion* CheckedDocument::expansion_at(Position position) const {
  // On a line the ranges rise, and none overlaps the next.
  const auto [first, last] = expansions_on(position.line);
  for (size_t index = first; index < last; ++index) {
    const Range range = range_of(found_.expansions[index]);
    // The ranges rise along the line, so no later construct can hold the position either.
    if (position < range.start) {
      break;
    }
    if (holds(range, position)) {
      return &found_.expansions[index];
    }
  }
  return nullptr;
}

const PlacedExpansion* CheckedDocument::expansion_started_before(Position position) const {
  const auto [first, last] = expansions_on(position.line);
  const PlacedExpansion* found = nullptr;
  // A construct that starts exactly at the position does not count; the last one passed is the
  // nearest before it.
  for (size_t index = first; index < last && range_of(found_.expansions[index]).start < position;
       ++index) {
    found = &found_.expansions[index];
  }
  return found;
}

std::vector<const PlacedExpansion*> CheckedDocument::expansions_touching(const Range& range) const {
  std::vector<const PlacedExpansion*> found;
  for (const PlacedExpansion& expansion : found_.expansions) {
    const Range at = range_of(expansion);
    // An empty range is a bare cursor, and the overlap test would miss it at a construct's first
    // character: for a construct from 3 to 7 and a cursor at 3, 3 < 3 fails. Ranges that merely
    // meet do not touch.
    const bool touches = range.start == range.end ? holds(at, range.start)
                                                  : at.start < range.end && range.start < at.end;
    if (touches) {
      found.push_back(&expansion);
    }
  }
  return found;
}

std::optional<PositionReading> CheckedDocument::reading_at(Position position) const {
  return found_.states.reading_at(shift_jis_, index_, position);
}

CarriedState CheckedDocument::state_before_line(uint64_t line_number) const {
  return found_.states.state_before_line(shift_jis_, index_, line_number);
}

// The lines an edit replaced: the tool's lines [first, old_end) as they
// were numbered, and how many lines of the tool and of the editor it added
// (or took, below 0).
struct CheckedDocument::Edited {
  uint64_t first = 0;
  uint64_t old_end = 0;
  int64_t lines = 0;
  int64_t editor_lines = 0;
};

bool CheckedDocument::edits_in_place(const EditedText& edit) const {
  const std::deque<PlacedDiagnostic>& diagnostics = found_.diagnostics;
  const bool whole_file_fault = !diagnostics.empty() && (diagnostics.front().line_number == 0 ||
                                                         diagnostics.back().line_number == 0);
  return index_.line_count() > 0 && index_.text_end() == index_.text_size() &&
         edit.text.find(kCtrlZ) == std::string::npos && !whole_file_fault;
}

// The text's bytes [from, to) with the edit's in place of its own, and the
// widths of their characters.
std::pair<std::string, std::vector<EncodedCharacter>> CheckedDocument::edited_bytes(
    const EditedText& edit, size_t from, size_t to) const {
  // The edit must lie within [from, to), or the lengths subtracted here and below would wrap.
  std::string bytes(std::string_view(shift_jis_).substr(from, edit.start - from));
  bytes += edit.text;
  bytes += std::string_view(shift_jis_).substr(edit.end, to - edit.end);
  std::vector<EncodedCharacter> characters;
  // A character takes at least one byte, so the byte count is room enough.
  characters.reserve(bytes.size());
  // The widths are gathered in the same three parts as the bytes, since the index pairs them one
  // to one.
  index_.append_characters(shift_jis_, from, edit.start, characters);
  characters.insert(characters.end(), edit.characters.begin(), edit.characters.end());
  index_.append_characters(shift_jis_, edit.end, to, characters);
  return {std::move(bytes), std::move(characters)};
}

// The lines that the edit touches, edited, in place of the old in the
// Shift_JIS text and the index.
CheckedDocument::Edited CheckedDocument::replace_lines(const EditedText& edit) {
  Edited edited;
  edited.first = index_.line_of(edit.range.start.line);
  const uint64_t last = std::max(edited.first, index_.line_of(edit.range.end.line));
  edited.old_end = last + 1;
  const size_t from = index_.line_start(edited.first);
  // Past the last line this is the end of the text, so the last line needs no case of its own.
  const size_t to = index_.line_start(edited.old_end);
  auto [bytes, characters] = edited_bytes(edit, from, to);
  const LineIndex piece_index(bytes, characters, index_.encoding());
  std::vector<EncodedCharacter>().swap(characters);
  replace_with_room(shift_jis_, from, to - from, bytes);
  // Read before the index changes, while old_end still has its old meaning.
  const uint32_t old_next = index_.editor_line_of(edited.old_end);
  index_.replace_lines(edited.first, last, piece_index);
  const uint64_t new_end = edited.first + piece_index.line_count();
  edited.lines = static_cast<int64_t>(new_end) - static_cast<int64_t>(edited.old_end);
  edited.editor_lines = static_cast<int64_t>(index_.editor_line_of(new_end)) - old_next;
  return edited;
}

// The whole text edited and checked again, what was found let go of first.
void CheckedDocument::check_whole(const std::string& name, const EditedText& edit) {
  // Built first, because the old text and index it reads are let go of below.
  auto [bytes, characters] = edited_bytes(edit, 0, shift_jis_.size());
  found_ = Findings{};
  // Cleared together with the findings, whose settings are indices into it.
  settings_.clear();
  std::string().swap(shift_jis_);
  index_ = LineIndex(bytes, characters, index_.encoding());
  std::vector<EncodedCharacter>().swap(characters);
  shift_jis_ = std::move(bytes);
  convert(name);
}

// Converts the edited lines and those after them, stopping at the first of
// the old checkpoints after them whose state the conversion comes to again;
// gives the tool's line it stopped before, past the last if none.
uint64_t CheckedDocument::check_again(const std::string& name, const Edited& edited,
                                      Findings& found) {
  // The text and index are already edited but the states are not; this works because the lines
  // before the first edited one are unchanged.
  const WalkedState before = found_.states.walked_before_line(shift_jis_, index_, edited.first);
  Placer placer(*this, found, before.length_command);
  const ConversionNames names = name_conversion(name);
  Scanner scanner = make_scanner(Console{}, names.base, &placer);
  scanner.carried = before.carried;
  // Set to the line before, so that the first line scanned is reported under its own number.
  scanner.diagnostics.line_number = edited.first - 1;
  // Refers to the old states, still in the old numbering; the new ones go into `found`, so the
  // list stays unchanged during the loop.
  const std::vector<StateCheckpoint>& old = found_.states.checkpoints();
  // Checkpoints before old_end lie in or before the replaced lines, so they cannot show that the
  // rest is unchanged.
  auto next = std::lower_bound(old.begin(), old.end(), edited.old_end,
                               [](const StateCheckpoint& checkpoint, uint64_t line) {
                                 return checkpoint.line_number < line;
                               });
  const uint64_t past_last = index_.line_count() + 1;
  ByteBuffer block;
  std::string lines;
  for (uint64_t at = edited.first;; ++next) {
    const uint64_t stop =
        next == old.end() ? past_last : static_cast<uint64_t>(next->line_number + edited.lines);
    tool_text(shift_jis_, index_.line_start(at), index_.line_start(stop), lines);
    scan_text_lines(scanner, unpadded(lines), block);
    // The converted output is dropped; what matters here is what the observer is told.
    block.clear();
    // The last l command is compared as well as the carried state, so a changed one keeps the
    // conversion going to the next checkpoint. With no checkpoint left, the text has been
    // converted to its end.
    if (next == old.end() ||
        WalkedState{scanner.carried, std::string(placer.length_command())} == next->state) {
      return stop;
    }
    at = stop;
  }
}

// What the lines checked again gave, in place of what the old lines up to
// `end` gave; what follows moved by the lines added.
void CheckedDocument::take_findings(const Edited& edited, uint64_t end, Findings& found) {
  const uint64_t old_end = static_cast<uint64_t>(static_cast<int64_t>(end) - edited.lines);
  std::deque<PlacedDiagnostic>& diagnostics = found_.diagnostics;
  const size_t first_diagnostic = first_on_or_after(diagnostics, edited.first);
  const size_t end_diagnostic = first_on_or_after(diagnostics, old_end);
  replace_items(diagnostics, first_diagnostic, end_diagnostic, found.diagnostics);
  // A lone carriage return can add an editor line without adding a tool line, so both counts are
  // tested.
  const bool lines_moved = edited.lines != 0 || edited.editor_lines != 0;
  // Starts past the records just put in, which have their new line numbers already.
  for (size_t index = first_diagnostic + found.diagnostics.size();
       lines_moved && index < diagnostics.size(); ++index) {
    PlacedDiagnostic& placed = diagnostics[index];
    placed.line_number = moved(placed.line_number, edited.lines);
    placed.range.start.line = moved(placed.range.start.line, edited.editor_lines);
    placed.range.end.line = moved(placed.range.end.line, edited.editor_lines);
    placed.begin_at.line = moved(placed.begin_at.line, edited.editor_lines);
  }

  std::deque<PlacedExpansion>& expansions = found_.expansions;
  const size_t first = first_on_or_after(expansions, edited.first);
  const size_t last = first_on_or_after(expansions, old_end);
  // Looks at the expansions as they are now, so both offsets must be taken before replace_items
  // changes the list.
  const auto text_at = [&](size_t index) {
    return index < expansions.size() ? expansions[index].expansion : found_.expansion_text.size();
  };
  const size_t text_from = text_at(first);
  const size_t old_text_size = text_at(last) - text_from;
  replace_with_room(found_.expansion_text, text_from, old_text_size, found.expansion_text);
  for (PlacedExpansion& placed : found.expansions) {
    // The new offsets count from the start of their own text: 5 becomes 45 if that text went in at
    // 40.
    placed.expansion += static_cast<uint32_t>(text_from);
  }
  replace_items(expansions, first, last, found.expansions);
  // If 12 bytes of expansions give way to 20, those that follow start 8 bytes later, even when no
  // line has moved.
  const int64_t text_moved =
      static_cast<int64_t>(found.expansion_text.size()) - static_cast<int64_t>(old_text_size);
  for (size_t index = first + found.expansions.size();
       (edited.lines != 0 || text_moved != 0) && index < expansions.size(); ++index) {
    expansions[index].line_number = moved(expansions[index].line_number, edited.lines);
    expansions[index].expansion = moved(expansions[index].expansion, text_moved);
  }
  // Comes last in the edit, since check_again needed the old checkpoints to know where to stop.
  found_.states.replace_lines(edited.first, old_end, found.states, edited.lines);
}

void CheckedDocument::edit(const std::string& name, const Range& range,
                           std::string_view replacement) {
  EditedText edit;
  edit.range = range;
  // The range is in positions of the text before the edit, so its bytes are found before text or
  // index changes.
  edit.start = index_.byte_offset(shift_jis_, range.start);
  edit.end = std::max(edit.start, index_.byte_offset(shift_jis_, range.end));
  edit.text = utf8_to_shift_jis(replacement, &edit.characters);
  if (!edits_in_place(edit)) {
    check_whole(name, edit);
    return;
  }
  const Edited edited = replace_lines(edit);
  Findings found;
  const uint64_t end = check_again(name, edited, found);
  take_findings(edited, end, found);
}

}  // namespace vodiv
