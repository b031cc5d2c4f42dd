#include "scanner/state_walk.h"

#include <algorithm>

#include "brace/brace_reader.h"
#include "mml/count_notation.h"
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
  void line_begins() {}
  void line_ends(std::string_view, size_t) {}
  void part_header(BendMode mode) { settings().bend_mode = mode; }
  void key_entry(size_t entry, int8_t value) { settings().key_signature.entries[entry] = value; }

  bool whole_note(LineText& line, size_t& pos) {
    const CommandNumber number = read_whole_note_number(line.text, pos);
    if (number.bad_hex || number.fourth_digit || number.value > 255) {
      return leave_line(line, pos, number.fault_end());
    }
    if (number.taken) {
      settings().whole_note_count = static_cast<uint8_t>(number.value);
      settings().whole_count_set = true;
    }
    return took(pos, number.end, number.taken);
  }

  bool length(LineText& line, size_t& pos) {
    const CommandNumber number = read_length_number(line.text, pos);
    if (number.bad_hex) {
      return leave_line(line, pos, number.end);
    }
    if (number.taken) {
      const Clocks clocks =
          length_to_clocks(number.value, !number.sharp, settings().whole_note_count, number.dots);
      if (number.fourth_digit || clocks.value > 255) {
        return leave_line(line, pos, number.fault_end());
      }
      settings().default_note_count = static_cast<uint8_t>(clocks.value);
      state_.length_command.assign(line.text.substr(pos, number.end - pos));
    }
    return took(pos, number.end, number.taken);
  }

  bool construct(LineText& line, size_t& pos) {
    // Only whether it converts and where it ends are wanted.
    const auto reading = read_brace<InPlaceTokens<0>>(line.text, pos, &settings());
    if (reading.failed) {
      return leave_line(line, pos, std::max(reading.fault.end, pos + 1));
    }
    kind_ = PlaceKind::CONSTRUCT;
    pos = reading.end_pos;
    return true;
  }

 protected:
  FileSettings& settings() { return state_.carried.settings; }
  const FileSettings& settings() const { return state_.carried.settings; }

  WalkedState& state_;
  PlaceKind kind_ = PlaceKind::OUTSIDE;  // of the last command taken
  size_t failed_end_ = 0;                // just past the failing command

 private:
  bool took(size_t& pos, size_t end, bool taken) {
    kind_ = taken ? PlaceKind::COMMAND : PlaceKind::MML;
    pos = end;
    return true;
  }

  bool leave_line(LineText& line, size_t& pos, size_t end) {
    kind_ = PlaceKind::FAILED;
    failed_end_ = end;
    pos = find_in_line(line.text, pos, '\n');
    return true;
  }
};

bool is_blank(char byte) {
  return byte == ' ' || byte == '\t';
}

// Walks one line up to a byte of it and says what stands there.
class PlaceFinder : public StateKeeper {
 public:
  PlaceFinder(WalkedState& state, std::string_view line, size_t column)
      : StateKeeper(state), line_(line), column_(column) {}

  const PlaceState& place() const { return place_; }

  // What a stop took runs from where it began to where the next run does.
  bool run_passed(size_t from, size_t to, ScanState state) {
    const PlaceKind taken = stop_taken(from, state);
    if (column_ < from && column_ >= stop_start_) {
      const size_t end = taken == PlaceKind::FAILED ? failed_end_ : from;
      return answer(column_ < end ? taken : PlaceKind::OUTSIDE, stop_start_, end);
    }
    if (column_ < to && column_ >= from) {
      const PlaceKind kind = state != IN_PART           ? PlaceKind::OUTSIDE
                             : is_blank(line_[column_]) ? PlaceKind::BLANK
                                                        : PlaceKind::MML;
      return answer(kind, column_, column_ + 1);
    }
    stop_start_ = to;
    kind_ = PlaceKind::OUTSIDE;
    return true;
  }

 private:
  // The kind of what the stop from stop_start_ to `end` took, in `after`.
  PlaceKind stop_taken(size_t end, ScanState after) {
    // Before the first run there is nothing, or the rest of a string.
    if (end == stop_start_ || !started_) {
      started_ = true;
      return PlaceKind::OUTSIDE;
    }
    switch (line_[stop_start_]) {
      case '\'':
        if (after == IN_PART) {
          part_letter_ = line_[stop_start_ + 1];
        }
        return PlaceKind::OUTSIDE;
      case ';':
        return PlaceKind::OUTSIDE;
      case '{':
        if (kind_ == PlaceKind::OUTSIDE) {
          const char sign = end - stop_start_ > 1 ? line_[stop_start_ + 1] : '\n';
          return sign == '+' || sign == '-' || sign == '=' ? PlaceKind::COMMAND : PlaceKind::MML;
        }
        return kind_;
      default:
        return kind_;
    }
  }

  bool answer(PlaceKind kind, size_t start, size_t end) {
    place_ = PlaceState{kind, start, end, part_letter_, state_};
    return false;
  }

  std::string_view line_;
  size_t column_;
  size_t stop_start_ = 0;  // where what the last stop took begins
  bool started_ = false;
  char part_letter_ = 0;
  PlaceState place_;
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

PlaceState walk_to_place(std::string_view lines, const WalkedState& state, size_t line_index,
                         size_t column) {
  WalkedState walked = state;
  const size_t offset = line_offset(lines, line_index);
  walk_states(lines.substr(0, offset), walked);
  const std::string_view line = whole_line(lines.substr(offset), 0);
  if (column >= line.size()) {
    return PlaceState{PlaceKind::OUTSIDE, column, column, 0, walked};
  }
  PlaceFinder finder(walked, line, column);
  walk_lines(line, walked.carried.in_string, finder);
  return finder.place();
}

}  // namespace vodiv
