/*
 * Checks the exact bytes a report puts on the console, how many sink writes it takes, and the
 * records handed to an observer. A test fills a Diagnostics or a bare Console, calls
 * report_warning, report_source_error or report_plain, and compares what the sink gathered. The
 * sink keeps adding text, so a test that makes several reports compares the running total or
 * searches within it. Expected texts are either escaped bytes written out in place or come from
 * tool_text.
 */
#include "diag/diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/byte_doubles.h"
#include "support/tool_texts.h"

namespace vodiv {
namespace {

// A Diagnostics writing into a capture sink, as the scanner holds it.
struct Capture {
  // The console holds the address of this object's own sink, so a Capture must stay where it was
  // built: a copy would still report into the first one's sink.
  explicit Capture(std::string_view base_name, uint64_t line_number,
                   Charset charset = Charset::SHIFT_JIS) {
    diagnostics.console = Console{&sink, charset};
    diagnostics.base_name = base_name;
    diagnostics.line_number = line_number;
  }
  CaptureSink sink;
  Diagnostics diagnostics;
};

TEST(Diagnostics, WarningLinePadsTheNameAndZeroFillsTheLine) {
  Capture c("SONG.MML", 7);
  EXPECT_FALSE(c.diagnostics.warning_written);
  // The columns 3 and 5 leave no trace in the text; they go to the observer, as
  // ObserverGetsEveryReportAsARecord shows.
  report_warning(c.diagnostics, 3, 5);
  EXPECT_EQ(c.sink.text(),
            "SONG.MML    (00007)  Warning : "
            "\x83\x4A\x83\x45\x83\x93\x83\x67\x90\x94\x82\xAA\x90\xAE\x90\x94\x92\x6C\x82\xC5\x82"
            "\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n");
  EXPECT_TRUE(c.diagnostics.warning_written);
}

TEST(Diagnostics, ScannerErrorHasHeaderEchoAndRightPointer) {
  Capture c("SONG.MML", 3);
  // The source line comes in two pieces, split at the pointer. RIGHT starts a new line with the
  // arrow and a space before the second piece; that piece brings its own line feed and the report
  // adds one more, which leaves a blank line at the end.
  report_source_error(c.diagnostics, SourceError{ResultCode::NUMBER_OVER_255, "'A l8 ",
                                                 PointerForm::RIGHT, "C300 c\n"});
  EXPECT_EQ(c.sink.text(),
            "SONG.MML    (00003)  Error 203\n "
            "\x90\x94\x92\x6C\x82\xAA 255 \x82\xF0\x89\x7A\x82\xA6\x82\xC4\x82\xA2\x82\xDC\x82\xB7"
            "\n\n'A l8 \n\x81\xA8 C300 c\n\n");
  // An error is no warning.
  EXPECT_FALSE(c.diagnostics.warning_written);
}

TEST(Diagnostics, LeftPointerFollowsTheEcho) {
  Capture c("SONG.MML", 5);
  // LEFT sets the arrow straight behind the echo and moves the rest to the next line behind three
  // spaces, as far in as the RIGHT form's two-byte arrow and space reach. With the rest's own
  // leading space, four stand before the d.
  report_source_error(c.diagnostics, SourceError{ResultCode::RATE_TOO_LARGE, "'A {c>>c}16",
                                                 PointerForm::LEFT, " d\n"});
  EXPECT_EQ(c.sink.text(),
            "SONG.MML    (00005)  Error 209\n Pitch Bend \x82\xCC Rate "
            "\x82\xAA\x91\xE5\x82\xAB\x82\xAD\x82\xC8\x82\xE8\x89\xDF\x82\xAC\x82\xDC\x82\xB7"
            "\n\n'A {c>>c}16\x81\xA9\n    d\n\n");
}

TEST(Diagnostics, LongNamesAndLineNumbersArePrintedWhole) {
  // The name has 20 bytes and the number six digits, so both exceed their columns. The widths are
  // minimums: nothing may be cut off.
  Capture c("A_VERY_LONG_NAME.UPI", 123456);
  report_source_error(c.diagnostics,
                      SourceError{ResultCode::NO_MEMORY, "", PointerForm::RIGHT, ""});
  report_warning(c.diagnostics, 0, 0);
  const std::string text = c.sink.text();
  EXPECT_EQ(text.substr(0, text.find('\n')), "A_VERY_LONG_NAME.UPI(123456)  Error 107");
  // Both reports are in one text, so the search from the back finds the name that opens the
  // second.
  EXPECT_EQ(text.substr(text.rfind("A_VERY")),
            "A_VERY_LONG_NAME.UPI(123456)  Warning : " + tool_text::k101 + "\n");
  // Twelve bytes fill the column with no space after them.
  Capture twelve("TWELVE__.UPI", 1);
  report_warning(twelve.diagnostics, 0, 0);
  EXPECT_EQ(twelve.sink.text(), "TWELVE__.UPI(00001)  Warning : " + tool_text::k101 + "\n");
}

TEST(Diagnostics, CountBelowOneNamesTheWholeNoteCount) {
  Capture c("TWELVE__.UPI", 1);
  SourceError error{ResultCode::COUNT_BELOW_1, "'A {ce}#", PointerForm::RIGHT, "0\n"};
  // The number in the text's "(C96)" comes from this field, so it has to be set before the report
  // is made.
  error.whole_note_count = 96;
  report_source_error(c.diagnostics, error);
  EXPECT_EQ(c.sink.text(),
            "TWELVE__.UPI(00001)  Error 204\n "
            "\x83\x4A\x83\x45\x83\x93\x83\x67\x90\x94\x82\xAA 1 \x82\xF0\x89\xBA\x89\xF1\x82\xE8"
            "\x82\xDC\x82\xB7 (C96)\n\n'A {ce}#\n\x81\xA8 0\n\n");
}

TEST(Diagnostics, PlainMessageHasNoLineBreak) {
  CaptureSink sink;
  // This overload takes a bare Console, for faults that come with neither a file name nor a line.
  // The text ends without a line feed, so a caller that wants one must write it.
  report_plain(Console{&sink, Charset::SHIFT_JIS}, ResultCode::SAME_FILE);
  EXPECT_EQ(sink.text(),
            "\x93\xFC\x97\xCD,\x8F\x6F\x97\xCD\x82\xAA\x93\xAF\x88\xEA\x83\x74\x83\x40\x83\x43\x83"
            "\x8B\x96\xBC\x82\xC5\x82\xB7");
}

TEST(Diagnostics, EveryPlainMessageIsItsText) {
  const std::pair<ResultCode, std::string> cases[] = {
      {ResultCode::NO_FILE_NAME, tool_text::k102},
      {ResultCode::SOURCE_NOT_OPENED, tool_text::k103},
      {ResultCode::OUTPUT_NOT_OPENED, tool_text::k104},
      {ResultCode::OUTPUT_NOT_WRITTEN, tool_text::k105},
      {ResultCode::SAME_FILE, tool_text::k106},
  };
  for (const auto& [code, text] : cases) {
    // A fresh Capture for each code starts the write count at zero. The name and line set here
    // must not show up in the plain text.
    Capture c("SONG.MML", 4);
    report_plain(c.diagnostics, code);
    EXPECT_EQ(c.sink.text(), text) << code_number(code);
    EXPECT_EQ(c.sink.writes(), 1u);
  }
}

// Every error header carries its own text; 203 and 205 share one.
TEST(Diagnostics, EveryErrorHeaderCarriesItsText) {
  const std::pair<ResultCode, std::string> cases[] = {
      {ResultCode::NO_MEMORY, tool_text::k107},
      {ResultCode::BAD_NOTE_IN_BRACE, tool_text::k200},
      {ResultCode::TOO_FEW_NOTES, tool_text::k201},
      {ResultCode::NO_COUNT_AFTER_SHARP, tool_text::k202},
      {ResultCode::NUMBER_OVER_255, tool_text::k203},
      {ResultCode::COUNT_BELOW_1, tool_text::k204(128)},
      {ResultCode::FIELD_OVER_255, tool_text::k205},
      {ResultCode::FIELD_BELOW_1, tool_text::k206},
      {ResultCode::DELAY_TOO_LONG, tool_text::k207},
      {ResultCode::SPEED_TOO_SLOW, tool_text::k208},
      {ResultCode::RATE_TOO_LARGE, tool_text::k209},
      {ResultCode::SHARE_BELOW_1, tool_text::k210},
      {ResultCode::BAD_HEX, tool_text::k211},
  };
  for (const auto& [code, text] : cases) {
    // 65535 already has five digits, so here the number is printed without zero filling.
    Capture c("SONG.MML", 65535);
    SourceError error{code, "'A {ce}", PointerForm::RIGHT, "x\n"};
    // Set for every code although only the expected text of COUNT_BELOW_1 contains 128; the others
    // must come out the same regardless of it.
    error.whole_note_count = 128;
    report_source_error(c.diagnostics, error);
    EXPECT_EQ(c.sink.text(),
              tool_text::error_right("SONG.MML", 65535, code_number(code), text, "'A {ce}", "x\n"))
        << code_number(code);
  }
}

// A report reaches the console in one piece, so thousands of them cost no
// more writes than there are reports.
TEST(Diagnostics, EachReportIsOneWrite) {
  // One sink takes all four reports, so the count must rise by exactly one each time, even for
  // errors that span several lines.
  Capture c("SONG.MML", 2);
  report_warning(c.diagnostics, 0, 1);
  EXPECT_EQ(c.sink.writes(), 1u);
  report_source_error(c.diagnostics, SourceError{ResultCode::SPEED_TOO_SLOW, "'A {ce}4,10,",
                                                 PointerForm::RIGHT, "23\n"});
  EXPECT_EQ(c.sink.writes(), 2u);
  report_source_error(c.diagnostics, SourceError{ResultCode::SHARE_BELOW_1, "'A {cdef}#3",
                                                 PointerForm::LEFT, " d\n"});
  EXPECT_EQ(c.sink.writes(), 3u);
  report_plain(c.diagnostics, ResultCode::OUTPUT_NOT_WRITTEN);
  EXPECT_EQ(c.sink.writes(), 4u);
  EXPECT_EQ(
      c.sink.text(),
      tool_text::warning_line("SONG.MML", 2) +
          tool_text::error_right("SONG.MML", 2, 208, tool_text::k208, "'A {ce}4,10,", "23\n") +
          tool_text::error_left("SONG.MML", 2, 210, tool_text::k210, "'A {cdef}#3", " d\n") +
          tool_text::k105);
}

TEST(Diagnostics, NullSinkWritesNothing) {
  // The console is left at its default, so these calls have nowhere to write and must simply
  // return. The flag is still set at the end: it tells that a warning was reported, not that its
  // bytes were written.
  Diagnostics diagnostics;
  diagnostics.base_name = "SONG.MML";
  report_warning(diagnostics, 0, 1);
  report_source_error(diagnostics, SourceError{ResultCode::BAD_HEX, "'A ", PointerForm::RIGHT, ""});
  report_plain(diagnostics, ResultCode::OUTPUT_NOT_WRITTEN);
  EXPECT_TRUE(diagnostics.warning_written);
}

// Keeps a copy of each record in the order of arrival, so a test can look at them after the
// reports are done. The text passed along with a record is dropped.
class Records final : public ConversionObserver {
 public:
  void diagnostic(const DiagnosticRecord& record, std::string_view) override {
    all.push_back(record);
  }
  void expansion(const ExpansionRecord&) override {}
  std::vector<DiagnosticRecord> all;
};

// The observer hears of each report as it is written, with its place.
TEST(Diagnostics, ObserverGetsEveryReportAsARecord) {
  Capture c("SONG.MML", 8);
  Records records;
  // The observer is given by address, so the records object has to live until the last report is
  // made.
  c.diagnostics.observer = &records;
  report_warning(c.diagnostics, 3, 7);
  SourceError error{ResultCode::COUNT_BELOW_1, "'A {ce}#", PointerForm::RIGHT, "0\n"};
  // Columns count bytes from zero and the end is exclusive. In "'A {ce}#0" the brace opens at 3,
  // the echo is eight bytes long, so the rejected 0 sits at 8 and ends at 9.
  error.begin = 3;
  error.column = 8;
  error.end_column = 9;
  error.whole_note_count = 96;
  report_source_error(c.diagnostics, error);
  report_plain(c.diagnostics, ResultCode::SOURCE_NOT_OPENED);
  // Stops the test here if a record is missing, since the lines below index all three.
  ASSERT_EQ(records.all.size(), 3u);
  const DiagnosticRecord& warning = records.all[0];
  EXPECT_EQ(warning.code, ResultCode::WARNING);
  EXPECT_EQ(warning.line_number, 8u);
  EXPECT_EQ(warning.begin, 3u);
  EXPECT_EQ(warning.column, 3u);
  EXPECT_EQ(warning.end_column, 7u);
  const DiagnosticRecord& below = records.all[1];
  EXPECT_EQ(below.code, ResultCode::COUNT_BELOW_1);
  EXPECT_EQ(below.line_number, 8u);
  EXPECT_EQ(below.begin, 3u);
  EXPECT_EQ(below.column, 8u);
  EXPECT_EQ(below.end_column, 9u);
  EXPECT_EQ(below.whole_note_count, 96);
  // A fault of the whole file has no line.
  EXPECT_EQ(records.all[2].code, ResultCode::SOURCE_NOT_OPENED);
  EXPECT_EQ(records.all[2].line_number, 0u);
}

// Under a UTF-8 locale the tool's own texts change encoding; the echoed source
// bytes and the base name do not.
TEST(Diagnostics, Utf8ConsoleConvertsOnlyTheToolsOwnTexts) {
  // The name holds a two-byte Shift_JIS character. It is padded by bytes, not characters: two plus
  // four make six, so six spaces follow.
  Capture c("\x83\x4A.UPI", 3, Charset::UTF8);
  report_source_error(c.diagnostics, SourceError{ResultCode::NUMBER_OVER_255, "'A \x82\xA0 ",
                                                 PointerForm::RIGHT, "C300\n"});
  EXPECT_EQ(c.sink.text(),
            "\x83\x4A.UPI      (00003)  Error 203\n "
            "\xE6\x95\xB0\xE5\x80\xA4\xE3\x81\x8C 255 "                     // 数値が
            "\xE3\x82\x92\xE8\xB6\x8A\xE3\x81\x88\xE3\x81\xA6\xE3\x81\x84"  // を越えてい
            "\xE3\x81\xBE\xE3\x81\x99"                                      // ます
            "\n\n'A \x82\xA0 \n\xE2\x86\x92 C300\n\n");
  EXPECT_EQ(c.sink.writes(), 1u);
}

TEST(Diagnostics, Utf8LeftArrow) {
  Capture c("S", 1, Charset::UTF8);
  report_source_error(c.diagnostics,
                      SourceError{ResultCode::SHARE_BELOW_1, "e", PointerForm::LEFT, ""});
  const std::string text = c.sink.text();
  // The blank line after the header text marks where the echo starts. The indent stays three
  // spaces under UTF-8, and an empty rest still leaves its line, ended by the report's own line
  // feed.
  EXPECT_EQ(text.substr(text.find("\n\n") + 2), "e\xE2\x86\x90\n   \n");
}

}  // namespace
}  // namespace vodiv
