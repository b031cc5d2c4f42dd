#include "host/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/byte_doubles.h"

namespace vodiv {
namespace {

using namespace std::string_view_literals;

using Lines = std::vector<std::string>;

constexpr size_t kBlock = 64 * 1024;

// The lines of the stretches read_text_lines hands out, read `read_size`
// bytes at a time, up to the end of the text. Each stretch holds whole
// lines; only the last line of the text may lack its feed.
Lines read_with(std::string_view bytes, size_t read_size, size_t most_per_read = 0) {
  StringSource source(bytes, most_per_read);
  TextReader reader = make_text_reader(source, read_size);
  Lines lines;
  std::string_view stretch;
  ReadStatus status;
  bool unfinished_line = false;
  while ((status = read_text_lines(reader, stretch)) == ReadStatus::LINES) {
    EXPECT_FALSE(stretch.empty());
    EXPECT_FALSE(unfinished_line) << "a line without its feed came before others";
    size_t start = 0;
    while (start < stretch.size()) {
      size_t end = stretch.find('\n', start);
      end = end == std::string_view::npos ? stretch.size() : end + 1;
      lines.emplace_back(stretch.substr(start, end - start));
      start = end;
    }
    unfinished_line = stretch.back() != '\n';
  }
  EXPECT_EQ(status, ReadStatus::END);
  // The end stays the end.
  EXPECT_EQ(read_text_lines(reader, stretch), ReadStatus::END);
  return lines;
}

// The lines, the same whether the source is read a byte, a few bytes or a
// large block at a time.
Lines read_all(std::string_view bytes) {
  const Lines lines = read_with(bytes, kBlock);
  for (size_t read_size : {1, 2, 3, 7}) {
    EXPECT_EQ(read_with(bytes, read_size), lines) << "read_size " << read_size;
  }
  // A source that gives less than it is asked for.
  EXPECT_EQ(read_with(bytes, kBlock, 5), lines) << "5 bytes a read";
  return lines;
}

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
  EXPECT_EQ(read_all("\r\n\r\r\n"), (Lines{"\n", "\n"}));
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
  // A return just before the mark, a mark just after a return.
  EXPECT_EQ(read_all("ab\r\ncd\r\x1a\r\nef"), (Lines{"ab\n", "cd"}));
  EXPECT_EQ(read_all("ab\r\ncd\x1a\x1a\n"), (Lines{"ab\n", "cd"}));
}

// With reads of 1, 2, 3 and 7 bytes every return and every mark falls on
// some read's edge, and every line is longer than a read.
TEST(TextFile, ReturnsAndMarkAcrossSmallReadsInLongLines) {
  const std::string line = "'A c\rd\r\re f g a b c d e f g a b\r";
  std::string text;
  for (int i = 0; i < 5; ++i) {
    text += line + "\r\n";
  }
  const std::string clean = "'A cde f g a b c d e f g a b\n";
  EXPECT_EQ(read_all(text), Lines(5, clean));
  EXPECT_EQ(read_all(text + line + "\x1a" + line),
            (Lines{clean, clean, clean, clean, clean, "'A cde f g a b c d e f g a b"}));
  for (size_t cut = 0; cut <= line.size(); ++cut) {
    SCOPED_TRACE(cut);
    const size_t at = line.size() + 2 + cut;
    std::string marked = text.substr(0, at);
    marked += '\x1a';
    marked.append(text, at);
    const std::string kept = line.substr(0, cut);
    std::string kept_clean;
    for (char c : kept) {
      if (c != '\r') {
        kept_clean += c;
      }
    }
    Lines expected{clean};
    if (!kept_clean.empty()) {
      expected.push_back(kept_clean);
    }
    EXPECT_EQ(read_all(marked), expected);
  }
}

TEST(TextFile, LineLongerThanABlockIsReadWhole) {
  const std::string long_line(3 * kBlock + 17, 'x');
  EXPECT_EQ(read_with(long_line + "\nb\n", kBlock), (Lines{long_line + "\n", "b\n"}));
  EXPECT_EQ(read_with(long_line, kBlock), Lines{long_line});
  // Carriage returns scattered through it, one on each block edge.
  std::string with_returns = long_line;
  with_returns[kBlock - 1] = '\r';
  with_returns[kBlock] = '\r';
  with_returns[2 * kBlock] = '\r';
  std::string without_returns = long_line.substr(0, long_line.size() - 3);
  EXPECT_EQ(read_with(with_returns + "\r\n", kBlock), Lines{without_returns + "\n"});
  EXPECT_EQ(read_with(with_returns + "\r\n", 7), Lines{without_returns + "\n"});
}

TEST(TextFile, CarriageReturnAndFeedSplitByABlockEdge) {
  // The return is the last byte of the first block, the feed the first of the next.
  const std::string first(kBlock - 1, 'x');
  EXPECT_EQ(read_with(first + "\r\nnext\n", kBlock), (Lines{first + "\n", "next\n"}));
  // The feed ends the first block exactly.
  EXPECT_EQ(read_with(first + "\n\rnext\r\n", kBlock), (Lines{first + "\n", "next\n"}));
  // A lone return on the edge, inside a line.
  EXPECT_EQ(read_with(first + "\ry\n", kBlock), Lines{first + "y\n"});
  // A line that is nothing but returns across the edge.
  EXPECT_EQ(read_with(std::string(kBlock - 2, 'x') + "\n\r\r\r\n", kBlock),
            (Lines{std::string(kBlock - 2, 'x') + "\n", "\n"}));
}

TEST(TextFile, CtrlZInALaterBlock) {
  const std::string first(kBlock + 10, 'x');
  EXPECT_EQ(read_with("a\n" + first + "\x1a" + "tail\n", kBlock), (Lines{"a\n", first}));
  const std::string edge(kBlock, 'y');
  EXPECT_EQ(read_with(edge + "\x1a\n", kBlock), Lines{edge});
  EXPECT_EQ(read_with(edge + "\r\x1a\n", kBlock), Lines{edge});
}

// The lines complete before a failed read are handed out; the one the
// failure cuts is not, and the failure stays.
TEST(TextFile, FailedReadComesAfterTheWholeLinesBeforeIt) {
  StringSource source("a\nb\nc", 0, 3);
  TextReader reader = make_text_reader(source, 3);
  std::string_view stretch;
  ASSERT_EQ(read_text_lines(reader, stretch), ReadStatus::LINES);
  EXPECT_EQ(stretch, "a\n");
  ASSERT_EQ(read_text_lines(reader, stretch), ReadStatus::LINES);
  EXPECT_EQ(stretch, "b\n");
  EXPECT_EQ(read_text_lines(reader, stretch), ReadStatus::FAILED);
  EXPECT_EQ(read_text_lines(reader, stretch), ReadStatus::FAILED);
  EXPECT_EQ(source.reads(), 3u);
}

// The text taken in buffers of whole lines, at least `at_least` bytes each
// but the last, each buffer handed back as the spare for the next.
std::string take_all(std::string_view bytes, size_t read_size, size_t at_least) {
  StringSource source(bytes, read_size == 1 ? 0 : 5);
  TextReader reader = make_text_reader(source, read_size);
  std::string text;
  ByteBuffer lines;
  bool last = false;
  ReadStatus status;
  while ((status = take_text_lines(reader, at_least, lines)) == ReadStatus::LINES) {
    EXPECT_FALSE(last) << "a short buffer or a line without its feed came before others";
    EXPECT_FALSE(lines.empty());
    EXPECT_EQ(std::string_view(lines.data() + lines.size(), kTextPadding),
              std::string(kTextPadding, '\0'));
    last = lines.size() < at_least || lines.view().back() != '\n';
    text.append(lines.view());
  }
  EXPECT_EQ(status, ReadStatus::END);
  EXPECT_EQ(take_text_lines(reader, at_least, lines), ReadStatus::END);
  return text;
}

// Taken in buffers of their own, the lines are those read_text_lines hands
// out, whatever the size asked for and the reads.
TEST(TextFile, TakesWholeLinesIntoBuffersOfTheirOwn) {
  const std::string long_line(3000, 'x');
  const std::vector<std::string> texts = {"",
                                          "a",
                                          "a\n",
                                          "a\r\nbb\r\n\nccc",
                                          "one\ntwo\n" + long_line + "\nthree\n",
                                          long_line + "\r\n" + long_line,
                                          "a\nb\x1a c\nd\n",
                                          "\r\r\n\n\r"};
  for (const std::string& text : texts) {
    std::string expected;
    for (const std::string& line : read_all(text)) {
      expected += line;
    }
    for (size_t read_size : {1, 4, 64, 4096}) {
      for (size_t at_least : {1, 3, 100, 10000}) {
        EXPECT_EQ(take_all(text, read_size, at_least), expected)
            << "reads of " << read_size << ", at least " << at_least << ": " << text.substr(0, 20);
      }
    }
  }
}

TEST(TextFile, FailedReadIsTakenAfterTheWholeLinesBeforeIt) {
  StringSource source("a\nb\nc", 0, 3);
  TextReader reader = make_text_reader(source, 3);
  ByteBuffer lines;
  ASSERT_EQ(take_text_lines(reader, 100, lines), ReadStatus::LINES);
  EXPECT_EQ(lines.view(), "a\nb\n");
  EXPECT_EQ(take_text_lines(reader, 100, lines), ReadStatus::FAILED);
  EXPECT_EQ(take_text_lines(reader, 100, lines), ReadStatus::FAILED);
}

// The block is filled as the scanner fills it, with line ends already
// written out. It goes to the sink once it is full, whole, and the rest at
// the finish.
TEST(TextFile, WriterHandsOnFullBlocksOnly) {
  CaptureSink sink;
  TextWriter writer = make_text_writer(sink, 4);
  writer.block.append("ab");
  EXPECT_TRUE(drain_full_block(writer));
  EXPECT_EQ(sink.writes(), 0u);
  writer.block.append("c\r\nd");
  EXPECT_TRUE(drain_full_block(writer));
  EXPECT_EQ(sink.text(), "abc\r\nd");
  writer.block.append("\r\n");
  EXPECT_TRUE(drain_full_block(writer));
  EXPECT_EQ(sink.writes(), 1u);
  EXPECT_TRUE(finish_text(writer));
  EXPECT_EQ(sink.text(), "abc\r\nd\r\n");
  EXPECT_EQ(sink.writes(), 2u);
  // Nothing is left to write: the finish alone.
  CaptureSink empty;
  TextWriter nothing = make_text_writer(empty, 4);
  EXPECT_TRUE(finish_text(nothing));
  EXPECT_EQ(empty.writes(), 0u);
  EXPECT_EQ(empty.finishes(), 1u);
}

// Once a write has failed no other is tried, and every later answer is false.
TEST(TextFile, WriterStaysFailedAfterAFailedWrite) {
  CaptureSink sink(2);
  TextWriter writer = make_text_writer(sink, 2);
  writer.block.append("a\r\n");
  EXPECT_TRUE(drain_full_block(writer));
  writer.block.append("b\r\n");
  EXPECT_FALSE(drain_full_block(writer));
  writer.block.append("c\r\n");
  EXPECT_FALSE(drain_full_block(writer));
  EXPECT_FALSE(finish_text(writer));
  EXPECT_EQ(sink.text(), "a\r\n");
  EXPECT_EQ(sink.writes(), 2u);
  EXPECT_EQ(sink.finishes(), 1u);
}

TEST(TextFile, FailedFinishIsAFailure) {
  CaptureSink sink(0, true);
  TextWriter writer = make_text_writer(sink);
  writer.block.append("a\r\n");
  EXPECT_FALSE(finish_text(writer));
  EXPECT_EQ(sink.text(), "a\r\n");
}

}  // namespace
}  // namespace vodiv
