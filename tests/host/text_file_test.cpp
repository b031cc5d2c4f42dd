#include "host/text_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace vodiv {
namespace {

using namespace std::string_view_literals;

constexpr size_t kBlock = 64 * 1024;

// Every line read_text_line gives for the bytes, up to its end of text.
std::vector<std::string> read_all(std::string_view bytes) {
  std::string buffer(bytes);
  std::FILE* file = fmemopen(buffer.data(), buffer.size(), "rb");
  TextReader reader = make_text_reader(file);
  std::vector<std::string> lines;
  std::string storage;
  std::string_view line;
  ReadStatus status;
  while ((status = read_text_line(reader, storage, line)) == ReadStatus::LINE) {
    lines.emplace_back(line);
  }
  EXPECT_EQ(status, ReadStatus::END);
  // The end stays the end.
  EXPECT_EQ(read_text_line(reader, storage, line), ReadStatus::END);
  std::fclose(file);
  return lines;
}

using Lines = std::vector<std::string>;

TEST(TextFile, ReadsLinesWithTheirFeed) {
  EXPECT_EQ(read_all(""), Lines{});
  EXPECT_EQ(read_all("\n"), Lines{"\n"});
  EXPECT_EQ(read_all("a\nbc\n"), (Lines{"a\n", "bc\n"}));
  EXPECT_EQ(read_all("a\nb"), (Lines{"a\n", "b"}));
  EXPECT_EQ(read_all("a\n\nb\n"), (Lines{"a\n", "\n", "b\n"}));
  EXPECT_EQ(read_all("a\0b\n\0"sv), (Lines{std::string("a\0b\n", 4), std::string(1, '\0')}));
}

TEST(TextFile, DropsCarriageReturns) {
  EXPECT_EQ(read_all("a\r\nb\r\n"), (Lines{"a\n", "b\n"}));
  EXPECT_EQ(read_all("a\rb\r\r\n\r"), (Lines{"ab\n"}));
  EXPECT_EQ(read_all("\r\r\r"), Lines{});
  EXPECT_EQ(read_all("a\r"), Lines{"a"});
}

TEST(TextFile, CtrlZEndsTheText) {
  EXPECT_EQ(read_all("abc\x1a"
                     "def\nghi\n"),
            Lines{"abc"});
  EXPECT_EQ(read_all("a\n\x1a"
                     "b\n"),
            Lines{"a\n"});
  EXPECT_EQ(read_all("\x1a"), Lines{});
  EXPECT_EQ(read_all("a\r\x1a\r\n"), Lines{"a"});
}

TEST(TextFile, LineLongerThanABlockIsReadWhole) {
  const std::string long_line(3 * kBlock + 17, 'x');
  EXPECT_EQ(read_all(long_line + "\nb\n"), (Lines{long_line + "\n", "b\n"}));
  EXPECT_EQ(read_all(long_line), Lines{long_line});
  // Carriage returns scattered through it, one on each block edge.
  std::string with_returns = long_line;
  with_returns[kBlock - 1] = '\r';
  with_returns[kBlock] = '\r';
  with_returns[2 * kBlock] = '\r';
  std::string without_returns = long_line.substr(0, long_line.size() - 3);
  EXPECT_EQ(read_all(with_returns + "\r\n"), Lines{without_returns + "\n"});
}

TEST(TextFile, CarriageReturnAndFeedSplitByABlockEdge) {
  // The return is the last byte of the first block, the feed the first of the next.
  const std::string first(kBlock - 1, 'x');
  EXPECT_EQ(read_all(first + "\r\nnext\n"), (Lines{first + "\n", "next\n"}));
  // The feed ends the first block exactly.
  EXPECT_EQ(read_all(first + "\n\rnext\r\n"), (Lines{first + "\n", "next\n"}));
  // A lone return on the edge, inside a line.
  EXPECT_EQ(read_all(first + "\ry\n"), Lines{first + "y\n"});
  // A line that is nothing but returns across the edge.
  EXPECT_EQ(read_all(std::string(kBlock - 2, 'x') + "\n\r\r\r\n"),
            (Lines{std::string(kBlock - 2, 'x') + "\n", "\n"}));
}

TEST(TextFile, CtrlZInALaterBlock) {
  const std::string first(kBlock + 10, 'x');
  EXPECT_EQ(read_all("a\n" + first + "\x1a" + "tail\n"), (Lines{"a\n", first}));
  const std::string edge(kBlock, 'y');
  EXPECT_EQ(read_all(edge + "\x1a\n"), Lines{edge});
}

TEST(TextFile, WritesFeedsAsCarriageReturnAndFeed) {
  char* data = nullptr;
  size_t size = 0;
  std::FILE* stream = open_memstream(&data, &size);
  TextWriter writer = make_text_writer(stream);
  EXPECT_TRUE(write_text(writer, "a\n"));
  EXPECT_TRUE(write_text(writer, "b"));
  EXPECT_TRUE(write_text(writer, "c\n\nd"));
  EXPECT_TRUE(write_text(writer, "\0\n"sv));
  EXPECT_TRUE(flush_text(writer));
  std::fclose(stream);
  EXPECT_EQ(std::string(data, size), "a\r\nbc\r\n\r\nd\0\r\n"sv);
  std::free(data);
}

}  // namespace
}  // namespace vodiv
