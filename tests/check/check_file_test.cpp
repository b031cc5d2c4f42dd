// Every diagnostic of the conversion as vodiv-check prints it: the GNU line
// and the JSON record, with screen columns and, in JSON, byte columns too.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "check/format.h"
#include "check_support.h"

namespace vodiv {
namespace {

using testing::gnu_lines;
using testing::json_lines;
using testing::Report;
using testing::report_text;
using testing::split_lines;
using testing::StringSink;
using testing::StringSource;

// Each JSON line must parse by itself and equal the expected record.
void expect_json_lines(const std::string& output, const std::vector<std::string>& expected) {
  // The size check comes first because the loop indexes both lists with one counter. An ASSERT
  // here leaves only this helper, so the calling test goes on with its next case.
  const std::vector<std::string> lines = split_lines(output);
  ASSERT_EQ(lines.size(), expected.size()) << output;
  // split_lines hides whether the last record was ended, so the line feed is checked on the raw
  // text. Empty output is allowed, for sources that give no diagnostic.
  ASSERT_TRUE(output.empty() || output.back() == '\n');
  for (size_t idx = 0; idx < lines.size(); ++idx) {
    // parse throws on malformed text, so accept turns a bad line into an ordinary failure that
    // shows the line.
    ASSERT_TRUE(nlohmann::json::accept(lines[idx])) << lines[idx];
    // Comparing parsed values leaves key order and the way a character is escaped out of the
    // comparison; only the content has to match.
    EXPECT_EQ(nlohmann::json::parse(lines[idx]), nlohmann::json::parse(expected[idx]))
        << lines[idx];
  }
}

// One source with everything expected of it: gnu is the complete output, while json holds one
// string for each record, in output order.
struct DiagnosticCase {
  const char* what;
  std::string source;
  std::string gnu;
  std::vector<std::string> json;
};

// Builds the expected record by plain concatenation, so position must be a ready list of members
// such as at() gives, and message must hold no double quote or backslash, which would need
// escaping here.
std::string record(const std::string& position, const char* severity, int code,
                   const std::string& message) {
  return R"({"kind":"diagnostic","file":"song.upi",)" + position + R"(,"severity":")" + severity +
         R"(","code":)" + std::to_string(code) + R"(,"message":")" + message + "\"}";
}

// Where the screen and the bytes agree, as they do without tabs.
std::string at(int line, int column, int end_column) {
  // Columns count from 1 and the end column is exclusive: in "'A l3 c" the l stands at 4 and the 3
  // at 5, so the span is 4 to 6. Equal columns mark a point, where something is missing rather
  // than wrong.
  return R"("line":)" + std::to_string(line) + R"(,"column":)" + std::to_string(column) +
         R"(,"end_column":)" + std::to_string(end_column) + R"(,"byte_column":)" +
         std::to_string(column) + R"(,"byte_end_column":)" + std::to_string(end_column);
}

// A plain pointer, so an expression that begins with a literal and this text needs std::string
// around one of them before + works.
const char* const kNotWhole = "the count is not a whole number: the length does not divide evenly";

// Without a C the whole note is 128 clocks, so l3 is uneven, while under C96 it gives 32. Several
// cases sit just past a limit. {ce}4,10,23 leaves 32 - 10 = 22 clocks, fewer than one step of
// speed 23. {ce}#1 has 1 clock and loses it to the default delay of 1. {c>>c}16 spreads 24
// semitones, 1200 units, over 8 - 1 = 7 steps, a rate of 1200 / 7 + 1 = 172. {cdef}#3 has 3 clocks
// for 4 notes.
const std::vector<DiagnosticCase> kDiagnosticCases = {
    {"l that does not divide",
     "'A l3 c\n",
     "song.upi:1:4: warning: " + std::string(kNotWhole) + " [101]\n",
     {record(at(1, 4, 6), "warning", 101, kNotWhole)}},
    {"C96 makes l5 uneven and l3 even",
     "'A C96 l3 c\n'A l5 c\n",
     "song.upi:2:4: warning: " + std::string(kNotWhole) + " [101]\n",
     {record(at(2, 4, 6), "warning", 101, kNotWhole)}},
    {"a brace warns at its brace, once for each uneven step",
     "'A {ce}6. c\n",
     "song.upi:1:4: warning: " + std::string(kNotWhole) +
         " [101]\nsong.upi:1:4: warning: " + kNotWhole + " [101]\n",
     {record(at(1, 4, 10), "warning", 101, kNotWhole),
      record(at(1, 4, 10), "warning", 101, kNotWhole)}},
    {"200 at the stray byte",
     "'A {ce x}\n",
     "song.upi:1:7: error: a brace holds something other than notes [200]\n",
     {record(at(1, 7, 8), "error", 200, "a brace holds something other than notes")}},
    {"200 and then 201",
     "'A {c+ d}\n",
     "song.upi:1:7: error: a brace holds something other than notes [200]\n"
     "song.upi:1:8: error: a brace needs at least two notes [201]\n",
     {record(at(1, 7, 8), "error", 200, "a brace holds something other than notes"),
      record(at(1, 8, 8), "error", 201, "a brace needs at least two notes")}},
    {"201 after the closing brace",
     "'A {c}4\n",
     "song.upi:1:7: error: a brace needs at least two notes [201]\n",
     {record(at(1, 7, 7), "error", 201, "a brace needs at least two notes")}},
    {"202 at the sharp",
     "'A {ce}#\n",
     "song.upi:1:8: error: no count after '#' [202]\n",
     {record(at(1, 8, 9), "error", 202, "no count after '#'")}},
    {"203 at the digits of a brace length",
     "'A {ce}#300\n",
     "song.upi:1:9: error: the number is greater than 255 [203]\n",
     {record(at(1, 9, 12), "error", 203, "the number is greater than 255")}},
    {"203 for a fourth digit covers it",
     "'A {ce}1280\n",
     "song.upi:1:8: error: the number is greater than 255 [203]\n",
     {record(at(1, 8, 12), "error", 203, "the number is greater than 255")}},
    // The echo shows the converted text before C, which is longer than the
    // source: the column is the one in the source line.
    {"203 of C after an expansion",
     "'A {ce}4 C300 c\n",
     "song.upi:1:10: error: the number is greater than 255 [203]\n",
     {record(at(1, 10, 14), "error", 203, "the number is greater than 255")}},
    {"203 of C with a fourth digit",
     "'A C1000\n",
     "song.upi:1:4: error: the number is greater than 255 [203]\n",
     {record(at(1, 4, 9), "error", 203, "the number is greater than 255")}},
    {"203 of l after an expansion",
     "'A {ce}4 l#256\n",
     "song.upi:1:10: error: the number is greater than 255 [203]\n",
     {record(at(1, 10, 15), "error", 203, "the number is greater than 255")}},
    {"204 names the whole-note count",
     "'A C96 {ce}#0\n",
     "song.upi:1:13: error: the count is less than 1 (C96) [204]\n",
     {record(at(1, 13, 14), "error", 204, "the count is less than 1 (C96)")}},
    {"205 after the comma",
     "'A {ce}4,256\n",
     "song.upi:1:10: error: the delay or speed is greater than 255 [205]\n",
     {record(at(1, 10, 13), "error", 205, "the delay or speed is greater than 255")}},
    {"205 for a fourth digit",
     "'A {ce}4,1000\n",
     "song.upi:1:10: error: the delay or speed is greater than 255 [205]\n",
     {record(at(1, 10, 14), "error", 205, "the delay or speed is greater than 255")}},
    {"206 after the comma",
     "'A {ce}4,0\n",
     "song.upi:1:10: error: the delay or speed is less than 1 [206]\n",
     {record(at(1, 10, 11), "error", 206, "the delay or speed is less than 1")}},
    {"207 of a written delay",
     "'A {ce}4,40\n",
     "song.upi:1:10: error: the delay is too long for the pitch bend [207]\n",
     {record(at(1, 10, 12), "error", 207, "the delay is too long for the pitch bend")}},
    // The left-arrow form: the echo takes in the byte after the construct.
    {"207 of the rate, after the byte that follows",
     "'A {ce}#1 d\n",
     "song.upi:1:11: error: the delay is too long for the pitch bend [207]\n",
     {record(at(1, 11, 11), "error", 207, "the delay is too long for the pitch bend")}},
    {"207 of the rate at the end of the text",
     "'A {ce}#1",
     "song.upi:1:10: error: the delay is too long for the pitch bend [207]\n",
     {record(at(1, 10, 10), "error", 207, "the delay is too long for the pitch bend")}},
    {"208 after the second comma",
     "'A {ce}4,10,23\n",
     "song.upi:1:13: error: the speed is too slow for the pitch bend [208]\n",
     {record(at(1, 13, 15), "error", 208, "the speed is too slow for the pitch bend")}},
    {"209 just past the suffix",
     "'A {c>>c}16 d\n",
     "song.upi:1:12: error: the pitch bend rate is greater than 127 [209]\n",
     {record(at(1, 12, 12), "error", 209, "the pitch bend rate is greater than 127")}},
    {"210 just past the suffix",
     "'A {cdef}#3 d\n",
     "song.upi:1:12: error: some notes get a count of less than 1 [210]\n",
     {record(at(1, 12, 12), "error", 210, "some notes get a count of less than 1")}},
    {"211 after the dollar of a brace",
     "'A {ce}$1g\n",
     "song.upi:1:9: error: bad hexadecimal value [211]\n",
     {record(at(1, 9, 11), "error", 211, "bad hexadecimal value")}},
    {"211 of C",
     "'A C$6 \n",
     "song.upi:1:4: error: bad hexadecimal value [211]\n",
     {record(at(1, 4, 8), "error", 211, "bad hexadecimal value")}},
    {"211 of l after an expansion",
     "'A {ce}4 l$1g\n",
     "song.upi:1:10: error: bad hexadecimal value [211]\n",
     {record(at(1, 10, 14), "error", 211, "bad hexadecimal value")}},
    {"line numbers are editor lines; an error leaves the rest of its line",
     "; title\n'A c\n'A l3 c\n'A {ce}4,0 {c}\n'A {c}\n",
     "song.upi:3:4: warning: " + std::string(kNotWhole) +
         " [101]\nsong.upi:4:10: error: the delay or speed is less than 1 [206]\n"
         "song.upi:5:7: error: a brace needs at least two notes [201]\n",
     {record(at(3, 4, 6), "warning", 101, kNotWhole),
      record(at(4, 10, 11), "error", 206, "the delay or speed is less than 1"),
      record(at(5, 7, 7), "error", 201, "a brace needs at least two notes")}},
    {"a clean file gives nothing", "'A C96 l8 {ce}4 {ceg}4 c\n", "", {}},
};

// Runs each source twice, once for each format, and compares the whole output, so an extra or
// repeated diagnostic fails as well. Expansions are not asked for here, which is why the last
// case, with two good braces, expects nothing.
TEST(CheckDiagnostics, GnuLinesAndJsonRecords) {
  for (const DiagnosticCase& test : kDiagnosticCases) {
    SCOPED_TRACE(test.what);
    // EXPECT lets the JSON comparison run even when the GNU text differs, so a failure shows
    // whether one format or both are off.
    EXPECT_EQ(gnu_lines(test.source), test.gnu);
    expect_json_lines(json_lines(test.source), test.json);
  }
}

// After an error the rest of its line is left, and the next line is read
// with what the failing line had set before the error.
const char* const kSettledSong =
    "'A C96 l8 {c '\"\n"      // C and l taken, then 200 and 201; the string is never opened
    "'A {ce}\n"               // 96 / 8: 12 clocks
    "'A {+f} {ce}300 {fa}\n"  // the key stays; {fa} after the error is left
    "'A {fa}4 l1000\n"        // f sharp; the l that fails changes nothing
    "'A {ce}\n";

// The column is fixed at 4, so this fits only a brace that directly follows the "'A " header.
std::string note(int line, const std::string& text) {
  return "song.upi:" + std::to_string(line) + ":4: note: " + text + "\n";
}

const std::string kSettledRecords[] = {
    "song.upi:1:13: error: a brace holds something other than notes [200]\n"
    "song.upi:1:14: error: a brace needs at least two notes [201]\n",
    note(2,
         "{ce} -> c_e1,1,19 (default length 12 clocks; 4 semitones = 200 units over (12 - delay "
         "1) / speed 1 = 11 steps: rate 200 / 11 + 1 = 19)") +
        "song.upi:3:9: warning: " + kNotWhole +
        " [101]\n"
        "song.upi:3:13: error: the count is less than 1 (C96) [204]\n",
    note(4,
         "{fa}4 -> f4_a1,1,7 (96 / 4 = 24 clocks; 3 semitones = 150 units over (24 - delay 1) / "
         "speed 1 = 23 steps: rate 150 / 23 + 1 = 7)") +
        "song.upi:4:10: warning: " + kNotWhole +
        " [101]\n"
        "song.upi:4:10: error: the number is greater than 255 [203]\n",
    note(5,
         "{ce} -> c_e1,1,19 (default length 12 clocks; 4 semitones = 200 units over (12 - delay "
         "1) / speed 1 = 11 steps: rate 200 / 11 + 1 = 19)"),
};

// Checks two things at once: which settings survive a failing line, and where max_errors ends the
// run. The expected reports are prefixes of one another, so a run that stops early must give
// exactly the beginning of the full one.
TEST(CheckDiagnostics, CheckingGoesOnAfterAnErrorUpToTheLimit) {
  const std::string& first = kSettledRecords[0];
  const std::string up_to_second = first + kSettledRecords[1];
  const std::string up_to_third = up_to_second + kSettledRecords[2];
  const std::string every = up_to_third + kSettledRecords[3];
  // max_errors of 0 means no limit, as the cases with 0 expect the same report as those with 4 or
  // 100.
  struct Case {
    std::string source;
    uint64_t max_errors;
    std::string report;
  };
  // The song has three failing lines, so limits of 1, 2 and 3 each cut the report at a different
  // place and 4 no longer cuts it. Limit 3 differs from no limit only by the note of the last song
  // line. The two sources after it check an open string and a failed C: 128 / 4 = 32 clocks shows
  // the default whole note in use, and 96 / 4 = 24 shows the later C96 taken.
  const Case cases[] = {
      {kSettledSong, 0, every},
      // One error is where vodiv stops; a 200 and its 201 are one error.
      {kSettledSong, 1, first},
      {kSettledSong, 2, up_to_second},
      // The third error ends the checking: line 5 is never read.
      {kSettledSong, 3, up_to_third},
      {kSettledSong, 4, every},
      {kSettledSong, 100, every},
      // A string that closes on the failing line is not open on the next.
      {"'\"abc\ndef\" 'A {c}\n'A {ce}4\n", 0,
       "song.upi:2:12: error: a brace needs at least two notes [201]\n" +
           note(3,
                "{ce}4 -> c4_e1,1,7 (128 / 4 = 32 clocks; 4 semitones = 200 units over (32 - "
                "delay 1) / speed 1 = 31 steps: rate 200 / 31 + 1 = 7)")},
      // A C that fails sets nothing, so a later one is still taken.
      {"'A C300 {ce}\n'A C96 {ce}4\n", 0,
       "song.upi:1:4: error: the number is greater than 255 [203]\n"
       "song.upi:2:8: note: {ce}4 -> c4_e1,1,9 (96 / 4 = 24 clocks; 4 semitones = 200 units "
       "over (24 - delay 1) / speed 1 = 23 steps: rate 200 / 23 + 1 = 9)\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.source + " with at most " + std::to_string(test.max_errors));
    // The third member asks for the expansion notes. They spell out the clocks and the rate, which
    // makes settings carried over from earlier lines visible.
    const Report report = report_text(
        test.source,
        ReportRequest{OutputFormat::GNU, MessageLanguage::ENGLISH, true, test.max_errors});
    EXPECT_EQ(report.out, test.report);
    // Every case holds at least one error, so the flag must be set whether the run reached the end
    // or stopped at the limit.
    EXPECT_TRUE(report.outcome.errors);
  }
}

// The Japanese texts are the tool's own, in UTF-8.
TEST(CheckDiagnostics, JapaneseMessages) {
  // Only the message text depends on the language; position, severity word and code number stay
  // the same as in English.
  struct Case {
    std::string source;
    std::string gnu;
  };
  const Case cases[] = {
      {"'A l3 c\n", "song.upi:1:4: warning: カウント数が整数値ではありません [101]\n"},
      {"'A {ce}4 C300 c\n", "song.upi:1:10: error: 数値が 255 を越えています [203]\n"},
      {"'A C96 {ce}#0\n", "song.upi:1:13: error: カウント数が 1 を下回ります (C96) [204]\n"},
      {"'A {c+ d}\n",
       "song.upi:1:7: error: {} 中に規定外の音符があります [200]\n"
       "song.upi:1:8: error: {} 中の要素が足りません [201]\n"},
      {"'A {ce}#1 d\n",
       "song.upi:1:11: error: Delay Count が長すぎて Pitch Bend が掛かりません [207]\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.source);
    // The false leaves out the expansion notes, so that only diagnostics are compared.
    EXPECT_EQ(gnu_lines(test.source, false, MessageLanguage::JAPANESE), test.gnu);
  }
  // One JSON case is enough to show that the Japanese text reaches the message member, while the
  // severity is still the English word.
  expect_json_lines(json_lines("'A {ce}$1g\n", false, MessageLanguage::JAPANESE),
                    {record(at(1, 9, 11), "error", 211, "16進表記の値が異常です")});
}

// Screen columns: a tab runs to the next multiple of 8, a double-byte
// Shift_JIS character takes two columns and a half-width katakana one, so
// the screen column is the byte column with the tabs expanded.
TEST(CheckDiagnostics, ColumnsAreScreenColumns) {
  // Holds both kinds of column, since they part as soon as a tab comes before the diagnostic.
  struct Case {
    const char* what;
    std::string source;
    std::string gnu;
    int column, end_column, byte_column, byte_end_column;
  };
  // The part that follows the column, shared by the cases that use #300, so each of them spells
  // out only its position.
  const std::string too_large = ": error: the number is greater than 255 [203]\n";
  // In the first case the tab is byte 3 and fills columns 3 to 8, so the brace starts at column 9
  // but byte 4, and the digits at column 14 but byte 9. A tab that already begins a stop takes a
  // full eight columns: after "'A l8 cd" it fills 9 to 16. Both end columns move by the same
  // amount, as the digits themselves are one column each.
  const Case cases[] = {
      {"a tab after the header", "'A\t{ce}#300\n", "song.upi:1:14" + too_large, 14, 17, 9, 12},
      {"two tabs", "'A l8\t\t{ce}#300\n", "song.upi:1:22" + too_large, 22, 25, 13, 16},
      {"a tab on a tab stop", "'A l8 cd\t{ce}#300\n", "song.upi:1:22" + too_large, 22, 25, 15, 18},
      {"Japanese text", "'A ;\x83\x74\x83\x40; {ce}#300\n", "song.upi:1:16" + too_large, 16, 19, 16,
       19},
      {"half-width katakana", "'A ;\xB1\xB2\xB3; {ce}#300\n", "song.upi:1:15" + too_large, 15, 18,
       15, 18},
      // Were a Japanese character one column, the tab would end at 8.
      {"Japanese text, then a tab", "'A ;\x93\xFA\x96\x7B;\t{ce}#300\n",
       "song.upi:1:22" + too_large, 22, 25, 16, 19},
      {"a tab after the construct", "'A {ce}#300\t\n", "song.upi:1:9" + too_large, 9, 12, 9, 12},
      {"a last line without a line feed", "; c\n'A\tl3 c",
       "song.upi:2:9: warning: " + std::string(kNotWhole) + " [101]\n", 9, 11, 4, 6},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(gnu_lines(test.source), test.gnu);
    // The whole output is parsed as one value, so every source here must give exactly one
    // diagnostic; a second record would make parse throw.
    const nlohmann::json json = nlohmann::json::parse(json_lines(test.source));
    EXPECT_EQ(json["column"], test.column);
    EXPECT_EQ(json["end_column"], test.end_column);
    EXPECT_EQ(json["byte_column"], test.byte_column);
    EXPECT_EQ(json["byte_end_column"], test.byte_end_column);
  }
}

// An expansion's note stands on the screen column of its brace too.
TEST(CheckDiagnostics, ExpansionsTakeScreenColumns) {
  // The text and its semicolons end at column 9, and the tab then runs to 16, so the first brace
  // stands at column 17 though it is byte 11. The second follows six places on, at column 23 and
  // byte 17.
  const std::string source = "'A ;\x83\x74\x83\x40;\t{ce}4 {ceg}4";
  const std::vector<std::string> gnu = split_lines(gnu_lines(source, true));
  // Both lists are indexed below, so a wrong count has to end the test here.
  ASSERT_EQ(gnu.size(), 2u);
  // Only the start of each note is compared: the position, the construct and the first characters
  // of its expansion. The cut may fall within a count, as in "c#1".
  EXPECT_EQ(gnu[0].substr(0, 32), "song.upi:1:17: note: {ce}4 -> c4");
  EXPECT_EQ(gnu[1].substr(0, 34), "song.upi:1:23: note: {ceg}4 -> c#1");
  const std::vector<std::string> json = split_lines(json_lines(source, true));
  ASSERT_EQ(json.size(), 2u);
  // The second construct is the telling one, since its columns also depend on the first having
  // been measured in the source and not in its longer expansion. Its six characters give 23 to 29
  // on screen and 17 to 23 in bytes.
  const nlohmann::json second = nlohmann::json::parse(json[1]);
  EXPECT_EQ(second["column"], 23);
  EXPECT_EQ(second["end_column"], 29);
  EXPECT_EQ(second["byte_column"], 17);
  EXPECT_EQ(second["byte_end_column"], 23);
}

// A read that fails is 103 for the whole file, after what was found before it.
TEST(CheckDiagnostics, ReadFailureIsAFaultOfTheWholeFile) {
  // The first line is 8 bytes long with its line feed, so the 12 given to the source lies within
  // the second line: the first can be checked in full before the read fails.
  const std::string text = "'A l3 c\n'A c d e f g a b\n";
  for (const OutputFormat format : {OutputFormat::GNU, OutputFormat::JSON}) {
    // Source and sink are made anew for each format, so that neither the reading position nor the
    // text of one run reaches the next.
    StringSource source(text, 12);
    StringSink out;
    const FileOutcome outcome = report_source(
        "song.upi", source, ReportRequest{format, MessageLanguage::ENGLISH, false}, out);
    // Both flags are expected: the failed read counts as an error, and the warning found before it
    // is not forgotten.
    EXPECT_TRUE(outcome.errors);
    EXPECT_TRUE(outcome.warnings);
    if (format == OutputFormat::GNU) {
      // With no position to give, the GNU line goes straight from the file name to the severity.
      EXPECT_EQ(out.text,
                "song.upi:1:4: warning: " + std::string(kNotWhole) +
                    " [101]\nsong.upi: error: cannot open or read the source file [103]\n");
    } else {
      // The second record is written out by hand because record() puts a position after the file
      // name, and here the line and column members are absent altogether.
      expect_json_lines(out.text,
                        {record(at(1, 4, 6), "warning", 101, kNotWhole),
                         R"({"kind":"diagnostic","file":"song.upi","severity":"error","code":103,)"
                         R"("message":"cannot open or read the source file"})"});
    }
  }
}

// Goes through report_file, which takes a name instead of a prepared source. The check for errors
// sits here so that each caller gets it; it is an EXPECT because an ASSERT cannot be used in a
// function that returns a value.
std::string gnu_of_file(const std::string& name) {
  StringSink out;
  EXPECT_TRUE(report_file(name, ReportRequest{}, out).errors);
  return out.text;
}

TEST(CheckDiagnostics, FilesThatCannotBeChecked) {
  EXPECT_EQ(gnu_of_file("no/such/file.upi"),
            "no/such/file.upi: error: cannot open or read the source file [103]\n");
  // A directory is reported just like a missing file, with 103 and the name as it was given.
  EXPECT_EQ(gnu_of_file("."), ".: error: cannot open or read the source file [103]\n");
  // vodiv refuses it before reading, whether it exists or not.
  EXPECT_EQ(gnu_of_file("song.MPI"),
            "song.MPI: error: the intermediate file would be the source file itself [106]\n");
}

// File names reach JSON as valid UTF-8, whatever their bytes.
TEST(CheckDiagnostics, FileNamesAreValidJsonAndEscapedInTheGnuForm) {
  const std::string name = "\x82\xA0\"\\\x01\x1F\x7F.upi";
  const std::string json =
      report_text("'A l3\n", ReportRequest{OutputFormat::JSON, MessageLanguage::ENGLISH, false},
                  name)
          .out;
  // Control bytes as \u escapes, written out so that a raw byte cannot pass.
  EXPECT_TRUE(json.starts_with(R"({"kind":"diagnostic","file":")"
                               "\xEF\xBF\xBD\xEF\xBF\xBD"
                               R"(\"\\\u0001\u001f)"
                               "\x7F.upi\",\"line\":1,"))
      << json;
  ASSERT_TRUE(nlohmann::json::accept(split_lines(json).at(0))) << json;
  EXPECT_EQ(nlohmann::json::parse(split_lines(json).at(0))["file"],
            "\xEF\xBF\xBD\xEF\xBF\xBD\"\\\x01\x1F\x7F.upi");
  // The GNU form keeps every other byte of the name as given, so that
  // editors can open the file, and writes its control bytes escaped, so
  // that none reaches a terminal.
  EXPECT_TRUE(report_text("'A l3\n", ReportRequest{}, name)
                  .out.starts_with("\x82\xA0\"\\\\001\\037\\177.upi:1:4: warning: "));
  struct Case {
    std::string name;
    std::string shown;
  };
  const Case cases[] = {
      {"a\nb\tc\rd.upi", "a\\nb\\tc\\rd.upi"},
      {std::string("\x1B[31m\0\a\b\v\f.upi", 14), "\\033[31m\\000\\a\\b\\v\\f.upi"},
      {"dir\\song ~.upi", "dir\\song ~.upi"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(
        report_text("'A l3\n", ReportRequest{}, test.name).out.substr(0, test.shown.size() + 1),
        test.shown + ":");
  }
  // The line of a file that cannot be read names it the same way.
  testing::StringSink out;
  report_file("/nonexistent/a\nb.upi", ReportRequest{}, out);
  EXPECT_EQ(out.text, "/nonexistent/a\\nb.upi: error: cannot open or read the source file [103]\n");
}

// The cases cover all four combinations of the two flags, so neither can be derived from the
// other: a warning alone is no error, and an error does not hide a warning before it on the same
// line.
TEST(CheckDiagnostics, SeverityDecidesTheOutcome) {
  struct Case {
    std::string source;
    bool errors, warnings;
  };
  const Case cases[] = {
      {"'A l3 c\n", false, true},
      {"'A l3 {c}\n", true, true},
      {"'A {c}\n", true, false},
      {"'A {ce}4\n", false, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.source);
    const FileOutcome outcome = report_text(test.source, ReportRequest{}).outcome;
    EXPECT_EQ(outcome.errors, test.errors);
    EXPECT_EQ(outcome.warnings, test.warnings);
    // Expected in every case, including the one with errors only and the one that has nothing to
    // report.
    EXPECT_TRUE(outcome.written);
  }
}

}  // namespace
}  // namespace vodiv
