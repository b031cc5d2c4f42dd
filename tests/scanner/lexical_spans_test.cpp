/*
 * Tests that the span reader, which marks comments, headers, commands, constructs and numbers in
 * source text, reads lines the way the conversion does. A table compares its spans, written out by
 * spans_of, with expected text; later tests check what LexicalState carries between calls, such as
 * the line number, an open string and whether a C was taken. The last test runs the scanner over
 * the same text and compares the constructs. Each text is followed by kTextPadding zero bytes,
 * which the view passed in leaves out.
 */
#include "scanner/lexical_spans.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/byte_buffer.h"
#include "host/text_file.h"
#include "scanner/scanner.h"

namespace vodiv {
namespace {

std::string_view kind_name(SpanKind kind) {
  switch (kind) {
    case SpanKind::COMMENT:
      return "comment";
    case SpanKind::STRING:
      return "string";
    case SpanKind::PART_HEADER:
      return "header";
    case SpanKind::COMMAND:
      return "command";
    case SpanKind::KEY_SIGNATURE:
      return "key";
    case SpanKind::CONSTRUCT:
      return "construct";
    case SpanKind::NUMBER:
      return "number";
  }
  // Reached only by a value outside the listed kinds, since each case returns.
  return "?";
}

// Each span as its kind and the bytes it covers, lines apart by " | ".
std::string spans_of(std::string_view text) {
  const std::string padded = std::string(text) + std::string(kTextPadding, '\0');
  LexicalState state;
  std::string shown;
  read_lexical_spans(std::string_view(padded.data(), text.size()), state,
                     [&](const SpannedLine& line) {
                       // The bar goes by line number, not by whether spans came before, so a line
                       // with no spans still shows, as in "header:'A | | header:'Dx".
                       if (line.line_number > 1) {
                         shown += " |";
                       }
                       for (const LexicalSpan& span : line.spans) {
                         shown += ' ';
                         shown += kind_name(span.kind);
                         shown += ':';
                         shown += line.text.substr(span.start, span.end - span.start);
                       }
                     });
  // Each piece starts with a space, and the first one is cut off here. substr(1) on an empty
  // string would throw, so that case is kept apart.
  return shown.empty() ? shown : shown.substr(1);
}

struct SpanCase {
  const char* name;
  std::string_view text;
  std::string_view spans;
};

class LexicalSpans : public testing::TestWithParam<SpanCase> {};

TEST_P(LexicalSpans, ReadAsTheConversionReads) {
  EXPECT_EQ(spans_of(GetParam().text), GetParam().spans);
}

// Numbers lie inside the command or construct they belong to and are listed right after it, so
// spans overlap.
INSTANTIATE_TEST_SUITE_P(
    Lines, LexicalSpans,
    testing::Values(
        SpanCase{"EveryKindInOnePart", "'A l8 {ce}4,10,5 {+fc} ;x; c\n",
                 "header:'A command:l8 number:8 construct:{ce}4,10,5 number:4 number:10 number:5 "
                 "key:{+fc} comment:;x;"},
        // The numbers are the digits or the $ pair: '#', dots and commas
        // belong to the command or construct around them.
        SpanCase{"SharpHexAndDots", "'A l#$10.. {ce}#24.,,3 {ce}$1020",
                 "header:'A command:l#$10.. number:$10 construct:{ce}#24.,,3 number:24 number:3 "
                 "construct:{ce}$1020 number:$1020"},
        SpanCase{"ContinuousNotesTakeNoFields", "'A {ceg}4,2 {cdef}",
                 "header:'A construct:{ceg}4 number:4 construct:{cdef}"},
        SpanCase{"OutsidePartsNothingIsACommand", "{ce}4 l8 C96 {+f}\n'A c 'x l8\n", "| header:'A"},
        SpanCase{"OnlyTheFirstCWithANumberIsTaken", "'A C l8 C96 C48\n'B C64\n",
                 "header:'A command:l8 number:8 command:C96 number:96 | header:'B"},
        // A command or construct that cannot be read ends what its line says.
        SpanCase{"AFailedCLeavesTheLineAndTheNextCIsTaken", "'A C300 l8\n'B C96\n",
                 "header:'A command:C300 number:300 | header:'B command:C96 number:96"},
        SpanCase{"BadHexAndFourthDigits", "'A l$1g l8\n'A l1000 c\n'A {ce}4,3000 c\n",
                 "header:'A command:l$1g | header:'A command:l1000 number:1000 | header:'A "
                 "construct:{ce}4,3000"},
        SpanCase{"AnUnclosedBodyIsReadToItsStrayByte", "'A {c d} l8\n'A {ce l8\n",
                 "header:'A construct:{c  | header:'A construct:{ce "},
        SpanCase{"NotConstructs", "'A {x} { c e} {", "header:'A"},
        SpanCase{"UnclosedKeySignatureRunsToTheFeed", "'A {-b c\n", "header:'A key:{-b c"},
        SpanCase{"CommentsInAndOutOfParts", ";top\n'A c ;l4; d l8 ;rest\n",
                 "comment:;top | header:'A comment:;l4; command:l8 number:8 comment:;rest"},
        SpanCase{"HeadersRunToTheirSpaceOrTab", "'ABC\tl8\n'A\nl8\n'Dx c",
                 "header:'ABC command:l8 number:8 | header:'A | | header:'Dx"},
        // One span for each line of a string; a quote after a backslash
        // does not close it, and nothing in it is a command.
        SpanCase{"AStringOverLines", "'\"abc\\\"def\nC96 l8\nx\" 'A l8\n",
                 "string:'\"abc\\\"def | string:C96 l8 | string:x\" header:'A command:l8 "
                 "number:8"},
        SpanCase{"AnEmptyStringAndOneInAPart", "'\"\" l8\n'A c '\"t\" l8",
                 "string:'\"\" | header:'A string:'\"t\""}),
    [](const testing::TestParamInfo<SpanCase>& info) { return std::string(info.param.name); });

TEST(LexicalSpans, CarryLineNumbersAndTheStringFromStretchToStretch) {
  LexicalState state;
  std::vector<std::string> seen;
  // Each entry is the line number, s or - for a string open at the line's start and then at its
  // end, the number of spans, and the text.
  const auto note = [&](const SpannedLine& line) {
    seen.push_back(std::to_string(line.line_number) + (line.starts_in_string ? "s" : "-") +
                   (line.ends_in_string ? "s" : "-") + std::to_string(line.spans.size()) + ":" +
                   std::string(line.text));
  };
  const std::string first = "'A C96\n'\"t\n" + std::string(kTextPadding, '\0');
  const std::string second = "C48\"\n'B C64\n" + std::string(kTextPadding, '\0');
  read_lexical_spans(std::string_view(first.data(), first.size() - kTextPadding), state, note);
  read_lexical_spans(std::string_view(second.data(), second.size() - kTextPadding), state, note);
  EXPECT_EQ(seen, (std::vector<std::string>{"1--3:'A C96\n", "2-s1:'\"t\n", "3s-1:C48\"\n",
                                            "4--1:'B C64\n"}));
  EXPECT_EQ(state.line_number, 4U);
  EXPECT_TRUE(state.whole_count_set);
}

// Where the conversion failed for the figures, the rest of the line is
// left as it leaves it: here the string after the failing bend never opens.
TEST(LexicalSpans, AFailureTheConversionFoundEndsWhatItsLineSays) {
  const std::string text = "'A {ce}4,40 l8 '\"x\n'B C96 l8\n";
  const std::string padded = text + std::string(kTextPadding, '\0');
  std::vector<std::string> asked;
  const FailsAt fails_at = [&](uint64_t line_number, size_t column) {
    asked.push_back(std::to_string(line_number) + ":" + std::to_string(column));
    // Column 3 is where the construct starts. Its numbers are still marked, but the l8 and the
    // string after it are not.
    return line_number == 1 && column == 3;
  };
  std::vector<size_t> counts;
  LexicalState state;
  read_lexical_spans(
      std::string_view(padded.data(), text.size()), state,
      [&](const SpannedLine& line) { counts.push_back(line.spans.size()); }, fails_at);
  // Line 1: the header, the construct and its two numbers; line 2: the
  // header, C96 and l8 with their numbers.
  EXPECT_EQ(counts, (std::vector<size_t>{4, 5}));
  EXPECT_EQ(asked, (std::vector<std::string>{"1:3", "2:3", "2:7"}));
  EXPECT_FALSE(state.in_string);
}

// Every construct the conversion expands is a construct span over exactly
// the bytes it replaced.
TEST(LexicalSpans, ConstructsAreTheOnesTheConversionExpands) {
  const std::string text =
      "; top {ce}4\n'A C96 l8 {ce}4 {ceg}4 {c>c}2,16,2 cdef\n'B {+f} {fg}4 {fga}4 ;{ce}4; "
      "{ce}4.,10,5\n'\"{ce}4\n{ce}4\" 'D {ce}4 {c-e}4 {cdefgab}#48 {ce}$0c..\n'A l4 {c<g} r4\n";
  // Records each expansion in the shape the span reader gives, a line number and a span, so that
  // the two lists can be compared directly.
  struct Observer final : ConversionObserver {
    std::vector<std::pair<uint64_t, LexicalSpan>> expanded;
    void diagnostic(const DiagnosticRecord&, std::string_view) override {}
    void expansion(const ExpansionRecord& record) override {
      expanded.push_back(
          {record.line_number, LexicalSpan{SpanKind::CONSTRUCT, record.column, record.end_column}});
    }
  } observer;
  // The observer is handed over by address and declared first, so it outlives the scanner.
  Scanner scanner = make_scanner(Console{}, "SONG.MML", &observer);
  const std::string padded = text + std::string(kTextPadding, '\0');
  const std::string_view lines(padded.data(), text.size());
  ByteBuffer block;
  // A failed scan could leave the list of expansions short, so nothing is compared then.
  ASSERT_EQ(scan_text_lines(scanner, lines, block), ResultCode::OK);

  std::vector<std::pair<uint64_t, LexicalSpan>> spans;
  LexicalState state;
  read_lexical_spans(lines, state, [&](const SpannedLine& line) {
    for (const LexicalSpan& span : line.spans) {
      // Numbers, commands and the other kinds have no counterpart among the recorded expansions.
      if (span.kind == SpanKind::CONSTRUCT) {
        spans.push_back({line.line_number, span});
      }
    }
  });
  // Without this count, two empty lists would pass as equal.
  EXPECT_EQ(observer.expanded.size(), 11U);
  EXPECT_EQ(spans, observer.expanded);
}

}  // namespace
}  // namespace vodiv
