#include "scanner/line_walker.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/text_file.h"

namespace vodiv {
namespace {

std::string verdict_text(Verdict verdict, ResultCode code, size_t fault_end) {
  switch (verdict) {
    case Verdict::TAKEN:
      return "taken";
    case Verdict::PASSED_OVER:
      return "passed";
    case Verdict::FAILS:
      break;
  }
  return "fails " + std::to_string(code_number(code)) + " to " + std::to_string(fault_end);
}

std::string span_text(char kind, size_t start, size_t end) {
  return std::string(1, kind) + std::to_string(start) + "-" + std::to_string(end);
}

// Writes down every event the walker hands on, one text each: its kind and
// span, the spans of its fields and its verdict. With kFigures it reads
// with the initial settings, else by the bytes alone. A failing event
// leaves its line; a C may be passed over letter by letter.
template <bool kFigures>
class EventRecorder {
 public:
  explicit EventRecorder(Step after_failing_c) : after_failing_c_(after_failing_c) {}

  const FileSettings& settings() const requires kFigures { return settings_; }
  bool takes_whole_note() const { return true; }
  void line_begins() {}
  void line_ends(std::string_view, size_t) {}
  void part_header(BendMode) {}
  void key_entry(size_t, int8_t) {}

  void lexical_span(std::string_view, const LexicalSpan& span) {
    const char kinds[] = {'M', 'S', 'H', 'X', 'K', 'X', 'X'};
    events.push_back(span_text(kinds[static_cast<size_t>(span.kind)], span.start, span.end));
  }

  Step whole_note(LineText&, const CommandEvent& event) {
    record(event);
    return event.verdict == Verdict::FAILS ? after_failing_c_ : Step::PAST;
  }

  Step length(LineText&, const CommandEvent& event) {
    record(event);
    return event.verdict == Verdict::FAILS ? Step::LEAVE_LINE : Step::PAST;
  }

  template <class Reading>
  Step construct(LineText&, const Reading& reading) {
    const bool fails = reading.verdict() == Verdict::FAILS;
    std::string text =
        span_text('{', reading.brace_pos, fails ? reading.fault_end() : reading.end_pos);
    if (!fails) {
      const SuffixSpans& fields = reading.fields;
      text += ' ';
      text += span_text('n', fields.number.start, fields.number.end);
      for (size_t field = 0; field < fields.commas; ++field) {
        text += ' ';
        text += span_text('f', fields.fields[field].start, fields.fields[field].end);
      }
      if constexpr (kFigures) {
        text += " tokens ";
        text += std::to_string(reading.notes.tokens.size());
      }
    }
    events.push_back(text + " " +
                     verdict_text(reading.verdict(), reading.fault.code, reading.fault_end()));
    return fails ? Step::LEAVE_LINE : Step::PAST;
  }

  std::vector<std::string> events;

 private:
  void record(const CommandEvent& event) {
    std::string text = span_text(event.letter, event.start, event.end) + " " +
                       span_text('n', event.number.start, event.number.end);
    if constexpr (kFigures) {
      if (event.letter == 'l' && event.verdict == Verdict::TAKEN) {
        text += " clocks ";
        text += std::to_string(event.clocks.value);
      }
    }
    events.push_back(text + " " + verdict_text(event.verdict, event.code, event.fault_end));
  }

  FileSettings settings_;
  Step after_failing_c_;
};

template <bool kFigures>
std::vector<std::string> events_of(std::string_view text, Step after_failing_c = Step::LEAVE_LINE) {
  std::string padded(text);
  padded.append(kTextPadding, '\0');
  EventRecorder<kFigures> recorder(after_failing_c);
  bool in_string = false;
  walk_lines(std::string_view(padded).substr(0, text.size()), in_string, recorder);
  return recorder.events;
}

using Events = std::vector<std::string>;

struct EventCase {
  std::string_view line;
  Events by_figures;  // read with the initial settings: 128 clocks a whole note, 32 a note
  Events by_bytes;    // read by the bytes alone; empty: the same as by the figures
};

// Clocks and tokens are only known with the settings, so they are left
// out of what the bytes give.
std::string without_figures(std::string event) {
  for (const char* figure : {" clocks ", " tokens "}) {
    const size_t at = event.find(figure);
    if (at != std::string::npos) {
      const size_t end = event.find(' ', at + std::string_view(figure).size());
      event.erase(at, end - at);
    }
  }
  return event;
}

TEST(LineWalker, HandsEachCommandAndConstructOnWithItsSpansAndVerdict) {
  const EventCase cases[] = {
      // A C: its number, or the letter alone, or its fault and how far its
      // report reaches (a fourth digit is shown, a bad '$' pair is too).
      {"'A C96 c\n", {"H0-2", "C3-6 n4-6 taken"}, {}},
      {"'A C$60\n", {"H0-2", "C3-7 n4-7 taken"}, {}},
      {"'A C c\n", {"H0-2", "C3-4 n4-4 passed"}, {}},
      {"'A C300 c\n", {"H0-2", "C3-7 n4-7 fails 203 to 7"}, {}},
      {"'A C1000 l8\n", {"H0-2", "C3-7 n4-7 fails 203 to 8"}, {}},
      {"'A C$g1 l8\n", {"H0-2", "C3-7 n4-7 fails 211 to 7"}, {}},
      // An l: its number after a '#', before the dots; its clocks with the
      // settings. Only they know that 255 clocks and a half are too many.
      {"'A l8. c\n", {"H0-2", "l3-6 n4-5 clocks 24 taken"}, {}},
      {"'A l#40\n", {"H0-2", "l3-7 n5-7 clocks 40 taken"}, {}},
      {"'A l c\n", {"H0-2", "l3-4 n4-4 passed"}, {}},
      {"'A l#$ff. c\n", {"H0-2", "l3-9 n5-8 fails 203 to 9"}, {"H0-2", "l3-9 n5-8 taken"}},
      {"'A l1000 c\n", {"H0-2", "l3-7 n4-7 fails 203 to 8"}, {}},
      {"'A l$1g c\n", {"H0-2", "l3-7 n4-7 fails 211 to 7"}, {}},
      // A bend: the length and each comma field, which may be empty.
      {"'A {ce}4,10,5 c\n", {"H0-2", "{3-13 n7-8 f9-11 f12-13 tokens 2 taken"}, {}},
      {"'A {ce}#40.,,3,7\n", {"H0-2", "{3-14 n8-10 f12-12 f13-14 tokens 2 taken"}, {}},
      {"'A {ce},5\n", {"H0-2", "{3-9 n7-7 f8-9 tokens 2 taken"}, {}},
      // Continuous notes read no comma field.
      {"'A {ceg}2,3\n", {"H0-2", "{3-9 n8-9 tokens 3 taken"}, {}},
      // Faults of the figures: a share below one clock, a delay too long.
      {"'A {ceg}#2 c\n", {"H0-2", "{3-10 fails 210 to 10"}, {"H0-2", "{3-10 n9-10 taken"}},
      {"'A {ce}4,40 c\n", {"H0-2", "{3-11 fails 207 to 11"}, {"H0-2", "{3-11 n7-8 f9-11 taken"}},
      // Faults of the bytes: a field out of range, too few notes, a body
      // left open (the stray byte is the line feed).
      {"'A {ce}4,0 c\n", {"H0-2", "{3-10 fails 206 to 10"}, {}},
      {"'A {c}4 l8\n", {"H0-2", "{3-6 fails 201 to 6"}, {}},
      {"'A {ce\n", {"H0-2", "{3-7 fails 200 to 7"}, {}},
      // More tokens than are held in place: read again, with all of them.
      {"'A {cdefgabcdefgabcdefg}1\n", {"H0-2", "{3-25 n24-25 tokens 19 taken"}, {}},
      // What the walker reads itself, and what is no command.
      {"'A {+f} {x} ;l8; c\n", {"H0-2", "K3-7", "M12-16"}, {}},
      {"C96 l8 '\"l8\" {ce}4\n", {"S7-12"}, {}},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(events_of<true>(c.line), c.by_figures);
    Events by_bytes = c.by_bytes;
    if (by_bytes.empty()) {
      for (const std::string& event : c.by_figures) {
        by_bytes.push_back(without_figures(event));
      }
    }
    EXPECT_EQ(events_of<false>(c.line), by_bytes);
  }
}

TEST(LineWalker, GoesOnWhereTheVisitorSays) {
  // Left after its failing C, the line shows nothing more; passed over by
  // its letter alone, the bytes of its bad pair are read again, and an l
  // among them is one.
  EXPECT_EQ(events_of<true>("'A C$l8 c\n", Step::LEAVE_LINE),
            (Events{"H0-2", "C3-7 n4-7 fails 211 to 7"}));
  EXPECT_EQ(events_of<true>("'A C$l8 c\n", Step::PAST_LETTER),
            (Events{"H0-2", "C3-7 n4-7 fails 211 to 7", "l5-7 n6-7 clocks 16 taken"}));
  // Ending the walk ends it for the lines after too.
  EXPECT_EQ(events_of<true>("'A C300\n'A l8\n", Step::END),
            (Events{"H0-2", "C3-7 n4-7 fails 203 to 7"}));
  EXPECT_EQ(events_of<true>("'A C300\n'A l8\n", Step::LEAVE_LINE),
            (Events{"H0-2", "C3-7 n4-7 fails 203 to 7", "H0-2", "l3-5 n4-5 clocks 16 taken"}));
}

}  // namespace
}  // namespace vodiv
