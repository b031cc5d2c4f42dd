#include "scanner/lexical_spans.h"

#include <algorithm>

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

  Step whole_note(LineText& line, const CommandEvent& event) {
    const Step step = take_command(line.text, event);
    if (event.verdict == Verdict::TAKEN) {
      state_.whole_count_set = true;
    }
    return step;
  }

  Step length(LineText& line, const CommandEvent& event) { return take_command(line.text, event); }

  template <class Reading>
  Step construct(LineText& line, const Reading& reading) {
    const size_t start = reading.brace_pos;
    if (reading.verdict() == Verdict::FAILS) {
      // Shown as far as it was read, and at least through its body.
      const size_t read_to = std::max(reading.fault_end(), reading.body_end + 1);
      add(SpanKind::CONSTRUCT, start, std::min(read_to, find_in_line(line.text, start, '\n')));
      return Step::LEAVE_LINE;
    }
    add(SpanKind::CONSTRUCT, start, reading.end_pos);
    const SuffixSpans& fields = reading.fields;
    add(SpanKind::NUMBER, fields.number.start, fields.number.end);
    for (size_t field = 0; field < fields.commas; ++field) {
      add(SpanKind::NUMBER, fields.fields[field].start, fields.fields[field].end);
    }
    return past_unless_failed(start);
  }

 private:
  void add(SpanKind kind, size_t start, size_t end) {
    if (start < end) {
      spans_.push_back(LexicalSpan{kind, start, end});
    }
  }

  // A command is shown with its number; one that fails as far as its
  // report marks it, and the conversion reads nothing more of its line.
  Step take_command(std::string_view text, const CommandEvent& event) {
    if (event.verdict == Verdict::PASSED_OVER) {
      return Step::PAST;  // a C or l alone is ordinary text
    }
    if (event.verdict == Verdict::FAILS) {
      const size_t end = std::min(event.fault_end, find_in_line(text, event.start, '\n'));
      add(SpanKind::COMMAND, event.start, end);
      if (event.code != ResultCode::BAD_HEX) {
        add(SpanKind::NUMBER, event.number.start, end);
      }
      return Step::LEAVE_LINE;
    }
    add(SpanKind::COMMAND, event.start, event.end);
    add(SpanKind::NUMBER, event.number.start, event.number.end);
    return past_unless_failed(event.start);
  }

  // Past a command or construct that was read whole, unless the conversion
  // failed in it for its figures, and then past the line.
  Step past_unless_failed(size_t start) {
    const bool failed = fails_at_ && fails_at_(state_.line_number, start);
    return failed ? Step::LEAVE_LINE : Step::PAST;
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
