#include "scanner/lexical_spans.h"

#include <algorithm>

#include "brace/brace_reader.h"
#include "scanner/count_commands.h"
#include "scanner/lexing.h"
#include "scanner/line_walker.h"

namespace vodiv {

namespace {

// The lexical reading as a visitor of the line walker: it collects each
// line's spans and converts nothing.
class SpanReader {
 public:
  SpanReader(LexicalState& state, const SpannedLineSink& sink, const FailsAt& fails_at)
      : state_(state), sink_(sink), fails_at_(fails_at) {}

  bool takes_whole_note() const { return !state_.whole_count_set; }

  void line_begins() {
    ++state_.line_number;
    spans_.clear();
    starts_in_string_ = state_.in_string;
  }

  void line_ends(std::string_view text, size_t end) {
    const std::string_view line = text.substr(0, end == text.size() ? end : end + 1);
    sink_(SpannedLine{state_.line_number, line, spans_, starts_in_string_, state_.in_string});
  }

  void part_header(BendMode) {}
  void key_entry(size_t, int8_t) {}

  void lexical_span(std::string_view, const LexicalSpan& span) { spans_.push_back(span); }

  bool whole_note(LineText& line, size_t& pos) {
    const CommandNumber number = read_whole_note_number(line.text, pos);
    if (!number.taken) {
      ++pos;  // a C alone is ordinary text
      return true;
    }
    if (number.bad_hex || number.fourth_digit || number.value > 255) {
      return leave_line(line.text, pos, number);
    }
    add(SpanKind::COMMAND, pos, number.end);
    add(SpanKind::NUMBER, pos + 1, number.end);
    state_.whole_count_set = true;
    return went_on(line.text, pos, number.end);
  }

  bool length(LineText& line, size_t& pos) {
    const CommandNumber number = read_length_number(line.text, pos);
    if (!number.taken) {
      ++pos;  // so is a bare l
      return true;
    }
    if (number.bad_hex || number.fourth_digit) {
      return leave_line(line.text, pos, number);
    }
    add(SpanKind::COMMAND, pos, number.end);
    add(SpanKind::NUMBER, pos + (number.sharp ? 2 : 1), number.end - number.dots);
    return went_on(line.text, pos, number.end);
  }

  bool construct(LineText& line, size_t& pos) {
    const std::string_view text = line.text;
    const auto reading = read_brace<InPlaceTokens<0>>(text, pos, nullptr);
    if (reading.failed) {
      const size_t read_to = std::max(reading.fault.end, reading.body_end + 1);
      add(SpanKind::CONSTRUCT, pos, std::min(read_to, find_in_line(text, pos, '\n')));
      pos = find_in_line(text, pos, '\n');
      return true;
    }
    add(SpanKind::CONSTRUCT, pos, reading.end_pos);
    add_suffix_numbers(text, reading.body_end + 1, reading.end_pos);
    return went_on(text, pos, reading.end_pos);
  }

 private:
  void add(SpanKind kind, size_t start, size_t end) {
    if (start < end) {
      spans_.push_back(LexicalSpan{kind, start, end});
    }
  }

  // Past a command or construct that was read whole, unless the conversion
  // failed in it for its figures, and then past the line.
  bool went_on(std::string_view text, size_t& pos, size_t end) {
    const bool failed = fails_at_ && fails_at_(state_.line_number, pos);
    pos = failed ? find_in_line(text, pos, '\n') : end;
    return true;
  }

  // A command that cannot be read is shown as far as its report marks it,
  // and the conversion reads nothing more of its line.
  bool leave_line(std::string_view text, size_t& pos, const CommandNumber& number) {
    const size_t line_end = find_in_line(text, pos, '\n');
    const size_t end = std::min(number.fault_end(), line_end);
    add(SpanKind::COMMAND, pos, end);
    if (!number.bad_hex) {
      add(SpanKind::NUMBER, pos + (number.sharp ? 2 : 1), end);
    }
    pos = line_end;
    return true;
  }

  // The suffix as the reader took it: the length after an optional '#',
  // its dots, then the comma fields, each of which may be empty.
  void add_suffix_numbers(std::string_view text, size_t pos, size_t end) {
    if (pos < end && text[pos] == '#') {
      ++pos;
    }
    size_t start = pos;
    while (pos < end && text[pos] != '.' && text[pos] != ',') {
      ++pos;
    }
    add(SpanKind::NUMBER, start, pos);
    while (pos < end && text[pos] == '.') {
      ++pos;
    }
    while (pos < end) {
      start = ++pos;
      while (pos < end && text[pos] != ',') {
        ++pos;
      }
      add(SpanKind::NUMBER, start, pos);
    }
  }

  LexicalState& state_;
  const SpannedLineSink& sink_;
  const FailsAt& fails_at_;
  std::vector<LexicalSpan> spans_;
  bool starts_in_string_ = false;
};

}  // namespace

void read_lexical_spans(std::string_view lines, LexicalState& state, const SpannedLineSink& sink,
                        const FailsAt& fails_at) {
  SpanReader reader(state, sink, fails_at);
  walk_lines(lines, state.in_string, reader);
}

}  // namespace vodiv
