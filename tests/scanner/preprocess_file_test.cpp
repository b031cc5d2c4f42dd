#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "scanner/scan_text.h"
#include "scanner/scanner.h"

namespace vodiv {
namespace {

using namespace std::string_view_literals;

struct FileRun {
  ResultCode result = ResultCode::OK;
  std::string intermediate;
  std::string diagnostics;
};

class Capture {
 public:
  Capture() : stream_(open_memstream(&data_, &size_)) {}
  ~Capture() { std::free(data_); }
  std::FILE* stream() const { return stream_; }
  std::string close() {
    std::fclose(stream_);
    return std::string(data_, size_);
  }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  std::FILE* stream_;
};

FileRun preprocess(std::string_view source) {
  std::string buffer(source);
  std::FILE* in = fmemopen(buffer.data(), buffer.size(), "rb");
  Capture out;
  Capture err;
  TextReader reader = make_text_reader(in);
  TextWriter writer = make_text_writer(out.stream());
  FileRun run;
  run.result =
      preprocess_file(reader, writer, "SONG.MML", Console{err.stream(), Charset::SHIFT_JIS});
  EXPECT_TRUE(flush_text(writer));
  std::fclose(in);
  run.intermediate = out.close();
  run.diagnostics = err.close();
  return run;
}

struct FileCase {
  const char* name;
  std::string_view source;
  std::string_view intermediate;
};

class WholeFile : public testing::TestWithParam<FileCase> {};

TEST_P(WholeFile, WritesEveryLineInTextMode) {
  const FileCase& c = GetParam();
  FileRun run = preprocess(c.source);
  EXPECT_EQ(run.result, ResultCode::OK);
  EXPECT_EQ(run.diagnostics, "");
  EXPECT_EQ(run.intermediate, c.intermediate);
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
                    FileCase{"NulBytesKept", "'A \0c\n\0"sv, "'A \0c\r\n\0"sv}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST(PreprocessFile, ErrorOnLineThreeKeepsLinesOneAndTwo) {
  FileRun run = preprocess("'A c\n'B d\n'A l$1g\n'C e\n");
  EXPECT_EQ(run.result, ResultCode::BAD_HEX);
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
  EXPECT_EQ(run.diagnostics, "SONG.MML    (00001)  Warning : " + std::string(kNotWhole) + "\n");
  EXPECT_EQ(run.intermediate, "'A l3\r\n'A c4_e1,1,7\r\n");
}

TEST(PreprocessFile, LineLongerThanAReadBlockIsOneLine) {
  const std::string filler(70000, 'r');
  FileRun run = preprocess("'A " + filler + "{ce}4\n'A l3\n");
  EXPECT_EQ(run.result, ResultCode::WARNING);
  EXPECT_EQ(run.intermediate, "'A " + filler + "c4_e1,1,7\r\n'A l3\r\n");
  EXPECT_EQ(run.diagnostics, "SONG.MML    (00002)  Warning : " + std::string(kNotWhole) + "\n");
}

TEST(PreprocessFile, FailedWriteStopsWithItsMessage) {
  // Far more text than one write block, and an error after it that must
  // never be reached.
  std::string source;
  for (int i = 0; i < 2000; ++i) {
    source += "'A " + std::string(96, 'r') + "\n";
  }
  source += "'A l$1g\n";
  std::FILE* in = fmemopen(source.data(), source.size(), "rb");
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  Capture err;
  TextReader reader = make_text_reader(in);
  TextWriter writer = make_text_writer(full);
  ResultCode result =
      preprocess_file(reader, writer, "SONG.MML", Console{err.stream(), Charset::SHIFT_JIS});
  std::fclose(full);
  std::fclose(in);
  EXPECT_EQ(result, ResultCode::OUTPUT_NOT_WRITTEN);
  // "出力ファイルに書き込めませんでした (Disk Full?)", no line break.
  EXPECT_EQ(err.close(),
            "\x8f\x6f\x97\xcd\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xc9\x8f\x91\x82\xab\x8d\x9e\x82"
            "\xdf\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd (Disk Full?)");
}

}  // namespace
}  // namespace vodiv
