#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "host/text_file.h"
#include "scanner/scanner.h"
#include "support/byte_doubles.h"
#include "support/tool_texts.h"

namespace vodiv {
namespace {

using namespace std::string_view_literals;
using tool_text::k101;
using tool_text::k103;
using tool_text::k105;

std::string warning_line(unsigned long line_number) {
  return tool_text::warning_line("SONG.MML", line_number);
}

// How the source and the intermediate file behave in a run.
struct Setup {
  size_t read_size = 1 << 20;  // asked of the source at a time
  size_t most_per_read = 0;    // the most the source hands out at once; 0 for all
  size_t fail_at_read = 0;     // the first read that fails, from 1; 0 for none
  size_t block_size = 1 << 20;
  size_t fail_from_write = 0;  // the first write that fails, from 1; 0 for none
  bool fail_finish = false;
};

struct FileRun {
  ResultCode result = ResultCode::OK;
  bool finished = false;  // finish_text after the conversion, as the driver calls it
  std::string intermediate;
  std::string diagnostics;
  size_t diagnostic_writes = 0;
  size_t intermediate_writes = 0;
  size_t reads = 0;
};

FileRun preprocess(std::string_view source, const Setup& setup = {}) {
  StringSource in(source, setup.most_per_read, setup.fail_at_read);
  CaptureSink out(setup.fail_from_write, setup.fail_finish);
  CaptureSink err;
  TextReader reader = make_text_reader(in, setup.read_size);
  TextWriter writer = make_text_writer(out, setup.block_size);
  FileRun run;
  run.result = preprocess_file(reader, writer, "SONG.MML", Console{&err, Charset::SHIFT_JIS});
  run.finished = finish_text(writer);
  EXPECT_EQ(out.finishes(), 1u);
  EXPECT_FALSE(out.written_after_finish());
  run.intermediate = out.text();
  run.diagnostics = err.text();
  run.diagnostic_writes = err.writes();
  run.intermediate_writes = out.writes();
  run.reads = in.reads();
  return run;
}

struct FileCase {
  const char* name;
  std::string_view source;
  std::string_view intermediate;
};

// Failures name the case instead of dumping its bytes.
template <typename Case>
requires requires(const Case& c) {
  c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class WholeFile : public testing::TestWithParam<FileCase> {};

TEST_P(WholeFile, WritesEveryLineInTextMode) {
  const FileCase& c = GetParam();
  FileRun run = preprocess(c.source);
  EXPECT_EQ(run.result, ResultCode::OK);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.diagnostics, "");
  EXPECT_EQ(run.intermediate, c.intermediate);
}

// Reads of a few bytes and blocks of a few bytes cut lines, CR LF pairs and
// constructs anywhere: the file comes out the same.
TEST_P(WholeFile, IsTheSameInTinyReadsAndBlocks) {
  const FileCase& c = GetParam();
  for (size_t read_size : {1, 2, 3, 7}) {
    for (size_t block_size : {1, 2, 5}) {
      SCOPED_TRACE(testing::Message() << "read " << read_size << ", block " << block_size);
      FileRun run = preprocess(c.source, {.read_size = read_size, .block_size = block_size});
      EXPECT_EQ(run.result, ResultCode::OK);
      EXPECT_TRUE(run.finished);
      EXPECT_EQ(run.diagnostics, "");
      EXPECT_EQ(run.intermediate, c.intermediate);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    PreprocessFile, WholeFile,
    testing::Values(FileCase{"LineFeedsBecomeCrLf", "'A l8 c\nd\n", "'A l8 c\r\nd\r\n"},
                    FileCase{"CarriageReturnsDropped", "'A c\r\nd\re\r\r\n", "'A c\r\nde\r\n"},
                    FileCase{"CtrlZEndsTheText",
                             "a\nb\x1a"
                             "c\nd\n",
                             "a\r\nb"},
                    FileCase{"CtrlZFirst",
                             "\x1a"
                             "a\n",
                             ""},
                    FileCase{"LastLineWithoutFeed", "a\nb", "a\r\nb"},
                    FileCase{"EmptySource", "", ""}, FileCase{"EmptyLines", "\n\n", "\r\n\r\n"},
                    FileCase{"RoadOfOneLine", "'A l8 {ce}4,2 c\n", "'A l8 c4_e2,1,7 c\r\n"},
                    FileCase{"ConstructEndsSource", "'A c\n'A {ce}4", "'A c\r\n'A c4_e1,1,7"},
                    FileCase{"KeySignatureEndsSource", "'A {+f}", "'A {+f}"},
                    FileCase{"NulBytesKept", "'A \0c\n\0"sv, "'A \0c\r\n\0"sv},
                    // A CR between the construct's bytes is gone before the scanner looks.
                    FileCase{"CarriageReturnInsideConstruct", "'A {c\re}\r4 l8\r\n",
                             "'A c4_e1,1,7 l8\r\n"}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST(PreprocessFile, ErrorOnLineThreeKeepsLinesOneAndTwo) {
  FileRun run = preprocess("'A c\n'B d\n'A l$1g\n'C e\n");
  EXPECT_EQ(run.result, ResultCode::BAD_HEX);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.intermediate, "'A c\r\n'B d\r\n");
  // "16進表記の値が異常です", echo "'A ", then "→ l$1g".
  EXPECT_EQ(run.diagnostics,
            "SONG.MML    (00003)  Error 211\n "
            "16\x90\x69\x95\x5c\x8b\x4c\x82\xcc\x92\x6c\x82\xaa\x88\xd9\x8f\xed\x82\xc5\x82\xb7"
            "\n\n'A \n\x81\xa8 l$1g\n\n");
}

TEST(PreprocessFile, WarningStaysTheResultAfterCleanConstruct) {
  FileRun run = preprocess("'A l3\n'A {ce}4\n");
  EXPECT_EQ(run.result, ResultCode::WARNING);
  EXPECT_EQ(run.diagnostics, "SONG.MML    (00001)  Warning : " + k101 + "\n");
  EXPECT_EQ(run.intermediate, "'A l3\r\n'A c4_e1,1,7\r\n");
}

TEST(PreprocessFile, LineLongerThanAReadBlockIsOneLine) {
  const std::string filler(70000, 'r');
  for (size_t read_size : {size_t{1} << 20, size_t{4096}, size_t{7}}) {
    SCOPED_TRACE(read_size);
    FileRun run = preprocess("'A " + filler + "{ce}4\n'A l3\n", {.read_size = read_size});
    EXPECT_EQ(run.result, ResultCode::WARNING);
    EXPECT_EQ(run.intermediate, "'A " + filler + "c4_e1,1,7\r\n'A l3\r\n");
    EXPECT_EQ(run.diagnostics, "SONG.MML    (00002)  Warning : " + k101 + "\n");
  }
}

// A source that hands out fewer bytes than asked is read on to its end.
TEST(PreprocessFile, ShortReadsAreNotTheEnd) {
  FileRun run = preprocess("'A c\n'A {ce}4 l3\n'B d", {.most_per_read = 3});
  EXPECT_EQ(run.result, ResultCode::WARNING);
  EXPECT_EQ(run.intermediate, "'A c\r\n'A c4_e1,1,7 l3\r\n'B d");
  EXPECT_EQ(run.diagnostics, warning_line(2));
}

TEST(PreprocessFile, FailedWriteStopsWithItsMessage) {
  // Far more text than one write block, and an error after it that must
  // never be reached.
  std::string source;
  for (int i = 0; i < 2000; ++i) {
    source += "'A " + std::string(96, 'r') + "\n";
  }
  source += "'A l$1g\n";
  FileRun run = preprocess(source, {.read_size = 4096, .block_size = 4096, .fail_from_write = 1});
  EXPECT_EQ(run.result, ResultCode::OUTPUT_NOT_WRITTEN);
  // "出力ファイルに書き込めませんでした (Disk Full?)", no line break.
  EXPECT_EQ(run.diagnostics,
            "\x8f\x6f\x97\xcd\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xc9\x8f\x91\x82\xab\x8d\x9e\x82"
            "\xdf\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd (Disk Full?)");
  EXPECT_FALSE(run.finished);
}

// Line 2 warns; the reads are 7 bytes: "'A c\n'B", " l3\n'A ", "{ce}4\n",
// then the end. The lines complete before the failing read are converted
// and kept, the line it cuts is not, and the 103 takes the place of the
// 101.
struct ReadFaultCase {
  const char* name;
  size_t fail_at_read;
  std::string intermediate;
  std::string diagnostics;
};

class ReadFault : public testing::TestWithParam<ReadFaultCase> {};

TEST_P(ReadFault, Is103OnceAndKeepsTheLinesReadBeforeIt) {
  const ReadFaultCase& c = GetParam();
  for (size_t block_size : {size_t{1} << 20, size_t{4}}) {
    SCOPED_TRACE(block_size);
    FileRun run =
        preprocess("'A c\n'B l3\n'A {ce}4\n",
                   {.read_size = 7, .fail_at_read = c.fail_at_read, .block_size = block_size});
    EXPECT_EQ(run.result, ResultCode::SOURCE_NOT_OPENED);
    EXPECT_EQ(run.diagnostics, c.diagnostics);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.intermediate, c.intermediate);
    // Nothing is read after the failure.
    EXPECT_EQ(run.reads, c.fail_at_read);
  }
}

INSTANTIATE_TEST_SUITE_P(
    PreprocessFile, ReadFault,
    testing::Values(
        ReadFaultCase{"AtTheFirstRead", 1, "", k103},
        ReadFaultCase{"AfterLineOne", 2, "'A c\r\n", k103},
        ReadFaultCase{"AfterTheWarning", 3, "'A c\r\n'B l3\r\n", warning_line(2) + k103},
        // The read that would have found the end fails: every line is
        // converted, and still the source was not read whole.
        ReadFaultCase{"AtTheEnd", 4, "'A c\r\n'B l3\r\n'A c4_e1,1,7\r\n", warning_line(2) + k103}),
    [](const testing::TestParamInfo<ReadFaultCase>& info) { return std::string(info.param.name); });

TEST(PreprocessFile, NothingIsReadAfterACtrlZ) {
  FileRun run = preprocess("'A c\n\x1a'A l3\n", {.read_size = 7, .fail_at_read = 2});
  EXPECT_EQ(run.result, ResultCode::OK);
  EXPECT_EQ(run.diagnostics, "");
  EXPECT_EQ(run.intermediate, "'A c\r\n");
  EXPECT_EQ(run.reads, 1u);
}

// Reads of 13 bytes take one line of "'A c d e f g\n" each, and blocks of 14
// bytes one converted line each, so write n holds line n.
struct WriteFaultCase {
  const char* name;
  size_t block_size;
  size_t fail_from_write;
  bool fail_finish;
  ResultCode result;  // of preprocess_file
  std::string diagnostics;
  size_t lines_kept;  // whole lines in the file
};

class WriteFault : public testing::TestWithParam<WriteFaultCase> {};

TEST_P(WriteFault, IsReportedOnceAndNoWriteFollowsIt) {
  const WriteFaultCase& c = GetParam();
  std::string source;
  for (int i = 0; i < 20; ++i) {
    source += "'A c d e f g\n";
  }
  // An error that a conversion stopped by the write failure never reaches.
  source += "'A l$1g\n";
  FileRun run = preprocess(source, {.read_size = 13,
                                    .block_size = c.block_size,
                                    .fail_from_write = c.fail_from_write,
                                    .fail_finish = c.fail_finish});
  EXPECT_EQ(run.result, c.result);
  EXPECT_EQ(run.diagnostics, c.diagnostics);
  EXPECT_FALSE(run.finished);
  std::string kept;
  for (size_t i = 0; i < c.lines_kept; ++i) {
    kept += "'A c d e f g\r\n";
  }
  EXPECT_EQ(run.intermediate, kept);
  if (c.fail_from_write != 0) {
    // A file with a hole in it is worse than a short one.
    EXPECT_EQ(run.intermediate_writes, c.fail_from_write);
  }
}

const std::string k211_report =
    tool_text::error_right("SONG.MML", 21, 211, tool_text::k211, "'A ", "l$1g\n");

INSTANTIATE_TEST_SUITE_P(
    PreprocessFile, WriteFault,
    testing::Values(
        WriteFaultCase{"FirstWriteDuringConversion", 14, 1, false, ResultCode::OUTPUT_NOT_WRITTEN,
                       k105, 0},
        WriteFaultCase{"LaterWriteDuringConversion", 14, 3, false, ResultCode::OUTPUT_NOT_WRITTEN,
                       k105, 2},
        WriteFaultCase{"DuringConversionAndAtFinish", 14, 2, true, ResultCode::OUTPUT_NOT_WRITTEN,
                       k105, 1},
        // One block holds it all: the conversion runs to its error, the final
        // write fails and is left for the caller of finish_text to report.
        WriteFaultCase{"AtTheFinalWrite", 1 << 20, 1, false, ResultCode::BAD_HEX, k211_report, 0},
        WriteFaultCase{"AtFinishOnly", 1 << 20, 0, true, ResultCode::BAD_HEX, k211_report, 20}),
    [](const testing::TestParamInfo<WriteFaultCase>& info) {
      return std::string(info.param.name);
    });

// Each diagnostic is one write, however many there are.
TEST(PreprocessFile, TwentyThousandWarningsTakeOneWriteEach) {
  std::string source;
  std::string expected;
  unsigned long line = 0;
  for (int i = 0; i < 4000; ++i) {
    source += "'A l3 c\n";  // one warning
    expected += warning_line(++line);
    source += "'B {ce}6. d\n";  // two: 128 / 6, then the odd 21
    ++line;
    expected += warning_line(line) + warning_line(line);
    source += "'C d e\n";
    ++line;
    source += "'D c l6.\n";  // two as well
    ++line;
    expected += warning_line(line) + warning_line(line);
  }
  source += "'A l$1g\n";
  expected += tool_text::error_right("SONG.MML", ++line, 211, tool_text::k211, "'A ", "l$1g\n");
  FileRun run = preprocess(source);
  EXPECT_EQ(run.result, ResultCode::BAD_HEX);
  EXPECT_TRUE(run.diagnostics == expected) << "the diagnostics have " << run.diagnostics.size()
                                           << " bytes, " << expected.size() << " expected";
  EXPECT_LE(run.diagnostic_writes, 20001u);
}

}  // namespace
}  // namespace vodiv
