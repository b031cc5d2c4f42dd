// Every diagnostic of the conversion as vodiv-check prints it: the GNU line
// and the JSON record, with columns counted in bytes of the source line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "check/format.h"
#include "check_support.h"

namespace vodiv {
namespace {

using testing::check_text;
using testing::split_lines;
using testing::StringSource;

// Each JSON line must parse by itself and equal the expected record.
void expect_json_lines(const std::string& output, const std::vector<std::string>& expected) {
  const std::vector<std::string> lines = split_lines(output);
  ASSERT_EQ(lines.size(), expected.size()) << output;
  ASSERT_TRUE(output.empty() || output.back() == '\n');
  for (size_t idx = 0; idx < lines.size(); ++idx) {
    ASSERT_TRUE(nlohmann::json::accept(lines[idx])) << lines[idx];
    EXPECT_EQ(nlohmann::json::parse(lines[idx]), nlohmann::json::parse(expected[idx]))
        << lines[idx];
  }
}

struct DiagnosticCase {
  const char* what;
  std::string source;
  std::string gnu;
  std::vector<std::string> json;
};

std::string record(const std::string& position, const char* severity, int code,
                   const std::string& message) {
  return R"({"kind":"diagnostic","file":"song.upi",)" + position + R"(,"severity":")" + severity +
         R"(","code":)" + std::to_string(code) + R"(,"message":")" + message + "\"}";
}

std::string at(int line, int column, int end_column) {
  return R"("line":)" + std::to_string(line) + R"(,"column":)" + std::to_string(column) +
         R"(,"end_column":)" + std::to_string(end_column);
}

const char* const kNotWhole = "the count is not a whole number: the length does not divide evenly";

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
    // Shift_JIS text before the construct: columns count its bytes.
    {"columns count the bytes of Shift_JIS text",
     "'A ;\x83\x74\x83\x40; {ce}#300\n",
     "song.upi:1:16: error: the number is greater than 255 [203]\n",
     {record(at(1, 16, 19), "error", 203, "the number is greater than 255")}},
    {"line numbers are editor lines; the first error ends the file",
     "; title\n'A c\n'A l3 c\n'A {ce}4,0 {c}\n'A {c}\n",
     "song.upi:3:4: warning: " + std::string(kNotWhole) +
         " [101]\nsong.upi:4:10: error: the delay or speed is less than 1 [206]\n",
     {record(at(3, 4, 6), "warning", 101, kNotWhole),
      record(at(4, 10, 11), "error", 206, "the delay or speed is less than 1")}},
    {"a clean file gives nothing", "'A C96 l8 {ce}4 {ceg}4 c\n", "", {}},
};

TEST(CheckDiagnostics, GnuLinesAndJsonRecords) {
  for (const DiagnosticCase& test : kDiagnosticCases) {
    SCOPED_TRACE(test.what);
    const CheckedFile file = check_text(test.source);
    EXPECT_EQ(format_gnu(file, MessageLanguage::ENGLISH), test.gnu);
    expect_json_lines(format_json(file, MessageLanguage::ENGLISH), test.json);
  }
}

// The Japanese texts are the tool's own, in UTF-8.
TEST(CheckDiagnostics, JapaneseMessages) {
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
    EXPECT_EQ(format_gnu(check_text(test.source), MessageLanguage::JAPANESE), test.gnu);
  }
  expect_json_lines(format_json(check_text("'A {ce}$1g\n"), MessageLanguage::JAPANESE),
                    {record(at(1, 9, 11), "error", 211, "16進表記の値が異常です")});
}

// A read that fails is 103 for the whole file, after what was found before it.
TEST(CheckDiagnostics, ReadFailureIsAFaultOfTheWholeFile) {
  const std::string text = "'A l3 c\n'A c d e f g a b\n";
  StringSource source(text, 12);
  const CheckedFile file = check_source("song.upi", source, false);
  EXPECT_EQ(format_gnu(file, MessageLanguage::ENGLISH),
            "song.upi:1:4: warning: " + std::string(kNotWhole) +
                " [101]\nsong.upi: error: cannot open or read the source file [103]\n");
  expect_json_lines(format_json(file, MessageLanguage::ENGLISH),
                    {record(at(1, 4, 6), "warning", 101, kNotWhole),
                     R"({"kind":"diagnostic","file":"song.upi","severity":"error","code":103,)"
                     R"("message":"cannot open or read the source file"})"});
  EXPECT_TRUE(has_error(file));
}

TEST(CheckDiagnostics, FilesThatCannotBeChecked) {
  const CheckedFile missing = check_file("no/such/file.upi", false);
  EXPECT_EQ(format_gnu(missing, MessageLanguage::ENGLISH),
            "no/such/file.upi: error: cannot open or read the source file [103]\n");
  EXPECT_EQ(format_gnu(check_file(".", false), MessageLanguage::ENGLISH),
            ".: error: cannot open or read the source file [103]\n");
  // vodiv refuses it before reading, whether it exists or not.
  EXPECT_EQ(format_gnu(check_file("song.MPI", false), MessageLanguage::ENGLISH),
            "song.MPI: error: the intermediate file would be the source file itself [106]\n");
}

// File names reach JSON as valid UTF-8, whatever their bytes.
TEST(CheckDiagnostics, FileNamesInJsonAreValidUtf8) {
  StringSource source("'A l3\n");
  const CheckedFile file = check_source("\x82\xA0\"\\\x01.upi", source, false);
  const std::string json = format_json(file, MessageLanguage::ENGLISH);
  ASSERT_TRUE(nlohmann::json::accept(split_lines(json).at(0))) << json;
  EXPECT_EQ(nlohmann::json::parse(split_lines(json).at(0))["file"],
            "\xEF\xBF\xBD\xEF\xBF\xBD\"\\\x01.upi");
  // The GNU form keeps the name as given, so that editors can open the file.
  EXPECT_EQ(format_gnu(file, MessageLanguage::ENGLISH).substr(0, 10), "\x82\xA0\"\\\x01.upi:");
}

TEST(CheckDiagnostics, SeverityDecidesTheOutcome) {
  EXPECT_FALSE(has_error(check_text("'A l3 c\n")));
  EXPECT_TRUE(has_warning(check_text("'A l3 c\n")));
  EXPECT_TRUE(has_error(check_text("'A l3 {c}\n")));
  EXPECT_FALSE(has_warning(check_text("'A {ce}4\n")));
}

}  // namespace
}  // namespace vodiv
