// Output that is lost: a write or the finish of standard output that fails,
// at every write of a long report in turn, and what the run then says.
#include "check/run_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "check/report_file.h"
#include "check_support.h"

namespace vodiv {
namespace {

using testing::StringSink;
using testing::StringSource;

// Takes the writes before the `fail_at`-th (counted from 0) and refuses
// that one and every later one; its finish fails when asked.
class FailingSink final : public ByteSink {
 public:
  FailingSink(size_t fail_at, bool finish_fails) : fail_at_(fail_at), finish_fails_(finish_fails) {}
  bool write(std::string_view bytes) override {
    ++writes;
    if (writes > fail_at_) {
      error_ = ENOSPC;
      return false;
    }
    text.append(bytes);
    return true;
  }
  bool finish() override {
    if (finish_fails_ && error_ == 0) {
      error_ = EIO;
    }
    return error_ == 0;
  }
  int error_number() const override { return error_; }

  std::string text;
  size_t writes = 0;

 private:
  size_t fail_at_;
  bool finish_fails_;
  int error_ = 0;
};

// Enough warnings for the report to go out in many blocks.
std::string many_warnings() {
  std::string song;
  for (int idx = 0; idx < 20000; ++idx) {
    song += "'A l3 c\n";
  }
  return song;
}

TEST(RunCheck, AWriteRefusedAtAnyPointStopsTheReport) {
  const std::string song = many_warnings();
  StringSource whole_source(song);
  StringSink whole;
  ASSERT_TRUE(report_source("song.upi", whole_source, ReportRequest{}, whole).written);
  size_t blocks = 0;
  for (size_t fail_at = 0;; ++fail_at) {
    SCOPED_TRACE(fail_at);
    StringSource source(song);
    FailingSink out(fail_at, false);
    const FileOutcome outcome = report_source("song.upi", source, ReportRequest{}, out);
    // Nothing is written after the refused write, and what went before is
    // the report's beginning, in whole lines.
    EXPECT_EQ(whole.text.substr(0, out.text.size()), out.text);
    EXPECT_TRUE(out.text.empty() || out.text.back() == '\n');
    if (outcome.written) {
      EXPECT_EQ(out.text, whole.text);
      blocks = fail_at;
      break;
    }
    EXPECT_EQ(out.writes, fail_at + 1);
  }
  EXPECT_GT(blocks, 10u) << "the report went out in too few writes to show anything";
}

// One line again and again, up to `limit` bytes, counting what was read.
class RepeatedSource final : public ByteSource {
 public:
  RepeatedSource(std::string line, size_t limit) : line_(std::move(line)), limit_(limit) {}
  ReadResult read(char* data, size_t size) override {
    size_t count = 0;
    for (; count < size && taken < limit_; ++count, ++taken) {
      data[count] = line_[taken % line_.size()];
    }
    return ReadResult{count, false};
  }
  size_t taken = 0;

 private:
  std::string line_;
  size_t limit_;
};

// Once a write is refused the checking ends: the rest of a long song is
// neither read nor reported, in either form, with --explain or without.
TEST(RunCheck, ARefusedWriteEndsTheReading) {
  constexpr size_t kSong = size_t{64} << 20;
  const ReportRequest requests[] = {{OutputFormat::GNU, MessageLanguage::ENGLISH, false, 0},
                                    {OutputFormat::JSON, MessageLanguage::ENGLISH, true, 0}};
  for (const ReportRequest& request : requests) {
    SCOPED_TRACE(request.explain);
    RepeatedSource source("'A l3 {ce}4\n", kSong);
    FailingSink out(0, false);
    const FileOutcome outcome = report_source("song.upi", source, request, out);
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(out.writes, 1u);
    // The text is read a MiB at a time; the read under way may end.
    EXPECT_LE(source.taken, size_t{2} << 20) << "read on after the refused write";
  }
}

// The page goes out in blocks too, and stops at the first refused write.
TEST(RunCheck, APageStopsAtARefusedWrite) {
  std::string name = "vodiv-page-";
  name += std::to_string(getpid());
  name += ".upi";
  const std::filesystem::path song = std::filesystem::temp_directory_path() / name;
  {
    std::ofstream out(song, std::ios::binary);
    for (int idx = 0; idx < 3000; ++idx) {
      out << "'A {ce}4 {ceg}4 c\n";
    }
  }
  const std::vector<std::string_view> args = {"--format=html", song.c_str()};
  StringSink whole;
  StringSink err;
  ASSERT_EQ(run_check(args, MessageLanguage::ENGLISH, "1.0", whole, err), 0);
  size_t writes = 0;
  for (size_t fail_at = 0;; ++fail_at) {
    SCOPED_TRACE(fail_at);
    FailingSink out(fail_at, false);
    StringSink lost;
    const int code = run_check(args, MessageLanguage::ENGLISH, "1.0", out, lost);
    EXPECT_EQ(whole.text.substr(0, out.text.size()), out.text);
    if (code == 0) {
      EXPECT_EQ(out.text, whole.text);
      writes = fail_at;
      break;
    }
    EXPECT_EQ(code, 2);
    EXPECT_EQ(out.writes, fail_at + 1);
    EXPECT_EQ(lost.text, "vodiv-check: write error: No space left on device\n");
  }
  std::filesystem::remove(song);
  EXPECT_GT(writes, 10u) << "the page went out in too few writes to show anything";
}

TEST(RunCheck, LostOutputIsNamedAndExitsWith2) {
  struct Case {
    const char* what;
    size_t fail_at;
    bool finish_fails;
    std::string err;
  };
  const Case cases[] = {
      {"the write", 0, false, "vodiv-check: write error: No space left on device\n"},
      {"the finish", 1, true, "vodiv-check: write error: Input/output error\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    FailingSink out(test.fail_at, test.finish_fails);
    StringSink err;
    EXPECT_EQ(run_check({"--version"}, MessageLanguage::ENGLISH, "1.0", out, err), 2);
    EXPECT_EQ(err.text, test.err);
  }
  // A sink that cannot tell why still makes the run fail.
  class Silent final : public ByteSink {
   public:
    bool write(std::string_view) override { return false; }
    bool finish() override { return true; }
  } silent;
  StringSink err;
  EXPECT_EQ(run_check({"--help"}, MessageLanguage::ENGLISH, "1.0", silent, err), 2);
  EXPECT_EQ(err.text, "vodiv-check: write error\n");
}

}  // namespace
}  // namespace vodiv
