#include "scanner/state_walk.h"

#include <algorithm>

#include "scanner/count_commands.h"
#include "scanner/lexing.h"
#include "scanner/line_walker.h"

namespace vodiv {

namespace {

// Keeps the settings as a visitor of the line walker, converting nothing.
// A command that would raise an error leaves the rest of its line, and the
// line's settings so far stand.
class StateKeeper {
 public:
  explicit StateKeeper(WalkedState& state) : state_(state) {}

  bool takes_whole_note() const { return !settings().whole_count_set; }
  const FileSettings& settings() const { return state_.carried.settings; }
  void line_begins() {}
  void line_ends(std::string_view, size_t) {}
  void part_header(BendMode mode) { kept().bend_mode = mode; }
  void key_entry(size_t entry, int8_t value) { kept().key_signature.entries[entry] = value; }

  Step whole_note(LineText&, const CommandEvent& event) {
    if (event.verdict == Verdict::TAKEN) {
      kept().whole_note_count = static_cast<uint8_t>(event.read.value);
      kept().whole_count_set = true;
    }
    return command_step(event);
  }

  Step length(LineText& line, const CommandEvent& event) {
    if (event.verdict == Verdict::TAKEN) {
      kept().default_note_count = static_cast<uint8_t>(event.clocks.value);
      state_.length_command.assign(line.text.substr(event.start, event.end - event.start));
    }
    return command_step(event);
  }

  template <class Reading>
  Step construct(LineText&, const Reading& reading) {
    if (reading.verdict() == Verdict::FAILS) {
      return failed(reading.fault_end());
    }
    told_ = ColumnKind::CONSTRUCT;
    return Step::PAST;
  }

 protected:
  FileSettings& kept() { return state_.carried.settings; }

  WalkedState& state_;
  ColumnKind told_ = ColumnKind::OUTSIDE;  // what the last command or construct was
  size_t failed_end_ = 0;                  // just past the failing one

 private:
  Step command_step(const CommandEvent& event) {
    if (event.verdict == Verdict::FAILS) {
      return failed(event.fault_end);
    }
    told_ = event.verdict == Verdict::TAKEN ? ColumnKind::COMMAND : ColumnKind::MML;
    return Step::PAST;
  }

  Step failed(size_t end) {
    told_ = ColumnKind::FAILED;
    failed_end_ = end;
    return Step::LEAVE_LINE;
  }
};

bool is_blank(char byte) {
  return byte == ' ' || byte == '\t';
}

// Walks one line up to a byte of it and says what stands there: each stop
// tells what it took, and the runs between them are the part's MML.
class ColumnFinder : public StateKeeper {
 public:
  ColumnFinder(WalkedState& state, std::string_view line, size_t column)
      : StateKeeper(state), line_(line), column_(column) {}

  const ColumnState& found() const { return found_; }

  // The stretches the walker reads itself take nothing the state holds,
  // but a key signature, which is a command.
  void lexical_span(std::string_view, const LexicalSpan& span) {
    told_ = span.kind == SpanKind::KEY_SIGNATURE ? ColumnKind::COMMAND : ColumnKind::OUTSIDE;
    header_told_ = span.kind == SpanKind::PART_HEADER;
  }

  // What a stop took runs from where it began to where the next run does.
  bool run_passed(size_t from, size_t to, ScanState state) {
    if (header_told_ && state == IN_PART) {
      part_letter_ = line_[stop_start_ + 1];
    }
    if (column_ < from && column_ >= stop_start_) {
      const ColumnKind taken = stop_taken();
      const size_t end = taken == ColumnKind::FAILED ? failed_end_ : from;
      return answer(column_ < end ? taken : ColumnKind::OUTSIDE, stop_start_, end);
    }
    if (column_ < to && column_ >= from) {
      const ColumnKind kind = state != IN_PART           ? ColumnKind::OUTSIDE
                              : is_blank(line_[column_]) ? ColumnKind::BLANK
                                                         : ColumnKind::MML;
      return answer(kind, column_, column_ + 1);
    }
    stop_start_ = to;
    told_ = ColumnKind::OUTSIDE;
    header_told_ = false;
    return true;
  }

 private:
  // A stop that told nothing took a brace that starts nothing, which is
  // MML, or an apostrophe that starts nothing, which is not.
  ColumnKind stop_taken() const {
    if (told_ == ColumnKind::OUTSIDE && line_[stop_start_] == '{') {
      return ColumnKind::MML;
    }
    return told_;
  }

  bool answer(ColumnKind kind, size_t start, size_t end) {
    found_ = ColumnState{kind, start, end, part_letter_, state_};
    return false;
  }

  std::string_view line_;
  size_t column_;
  size_t stop_start_ = 0;  // where what the last stop took begins
  bool header_told_ = false;
  char part_letter_ = 0;
  ColumnState found_;
};

size_t line_offset(std::string_view lines, size_t line_index) {
  size_t offset = 0;
  for (size_t line = 0; line < line_index && offset < lines.size(); ++line) {
    const size_t feed = lines.find('\n', offset);
    offset = feed == std::string_view::npos ? lines.size() : feed + 1;
  }
  return offset;
}

}  // namespace

void walk_states(std::string_view lines, WalkedState& state) {
  StateKeeper keeper(state);
  walk_lines(lines, state.carried.in_string, keeper);
}

ColumnState walk_to_column(std::string_view lines, const WalkedState& state, size_t line_index,
                           size_t column) {
  WalkedState walked = state;
  const size_t offset = line_offset(lines, line_index);
  walk_states(lines.substr(0, offset), walked);
  const std::string_view line = whole_line(lines.substr(offset), 0);
  if (column >= line.size()) {
    return ColumnState{ColumnKind::OUTSIDE, column, column, 0, walked};
  }
  ColumnFinder finder(walked, line, column);
  walk_lines(line, walked.carried.in_string, finder);
  return finder.found();
}

}  // namespace vodiv
