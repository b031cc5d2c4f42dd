/*
 * Feeds byte streams to a MessageReader and checks the statuses, bodies and reasons it gives, then
 * checks the header that frame_message writes. The streams come from sources held in memory: one
 * hands out a fixed text in steps of a chosen size, one makes up a huge body as it is read, and
 * one fails once its text is used up. The reader is asked for one message after another until it
 * says END or CUT_OFF; SKIPPED is not an end, and a message after it must still be read.
 */
#include "lsp/transport/framing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "support/byte_doubles.h"

namespace vodiv {
namespace {

using Status = MessageReader::Status;

// One answer of the reader. The body stays empty for every status but MESSAGE, so expected and
// actual outcomes can be compared field by field.
struct Outcome {
  Status status;
  std::string body;  // for a message
};

// Calls next until END or CUT_OFF and keeps that last status in the list too, so a case also pins
// how its input ends. The body is a new string for each call, so nothing is left over from the
// message before.
std::vector<Outcome> read_all(const std::string& input, size_t step, size_t max_body = 1 << 20) {
  StringSource source(input, step);
  MessageReader reader(source, max_body);
  std::vector<Outcome> outcomes;
  for (;;) {
    std::string body;
    const Status status = reader.next(body);
    outcomes.push_back(Outcome{status, status == Status::MESSAGE ? body : std::string()});
    if (status == Status::END || status == Status::CUT_OFF) {
      return outcomes;
    }
  }
}

// An input and the full list of outcomes it must give, the closing END or CUT_OFF included.
struct FramingCase {
  const char* name;
  std::string input;
  std::vector<Outcome> expected;
};

TEST(MessageReader, ReadsFramesAndPassesOverWhatItCannotRead) {
  // A faulty header and whatever is passed over after it count as one SKIPPED, not one for each
  // line. The length beyond 64 bits is 2^64 + 1, which would wrap round to 1 and pass for a real
  // length if overflow went unnoticed. In the body with its own line ends, the blank line looks
  // like the end of a header, and only the count of 6 bytes keeps it inside.
  const std::vector<FramingCase> cases = {
      {"two messages",
       "Content-Length: 2\r\n\r\n{}Content-Length: 3\r\n\r\n[1]",
       {{Status::MESSAGE, "{}"}, {Status::MESSAGE, "[1]"}, {Status::END, ""}}},
      {"other headers, any case, bare line feeds",
       "content-type: application/vscode-jsonrpc; charset=utf-8\nCONTENT-LENGTH:  4 \n\nnull",
       {{Status::MESSAGE, "null"}, {Status::END, ""}}},
      {"a body with line ends of its own",
       "Content-Length: 6\r\n\r\n{\r\n\r\n}",
       {{Status::MESSAGE, "{\r\n\r\n}"}, {Status::END, ""}}},
      {"no length, then a message",
       "Content-Type: x\r\n\r\nContent-Length: 2\r\n\r\n{}",
       {{Status::SKIPPED, ""}, {Status::MESSAGE, "{}"}, {Status::END, ""}}},
      {"a length that is not a number",
       "Content-Length: 1x\r\n\r\nContent-Length: 2\r\n\r\n{}",
       {{Status::SKIPPED, ""}, {Status::MESSAGE, "{}"}, {Status::END, ""}}},
      {"a body larger than taken is passed over whole",
       "Content-Length: 40\r\n\r\n" + std::string(40, 'x') + "Content-Length: 2\r\n\r\n{}",
       {{Status::SKIPPED, ""}, {Status::MESSAGE, "{}"}, {Status::END, ""}}},
      // After a header that cannot be read, its body (which holds no line
      // of its own) is passed over up to the next header.
      {"no length, a body, then a message",
       "Content-Type: x\r\n\r\n{\"id\":1}Content-Length: 2\r\n\r\n{}",
       {{Status::SKIPPED, ""}, {Status::MESSAGE, "{}"}, {Status::END, ""}}},
      {"a negative length and a body",
       "Content-Length: -1\r\n\r\n{\"id\":1}Content-Length: 2\r\n\r\n{}",
       {{Status::SKIPPED, ""}, {Status::MESSAGE, "{}"}, {Status::END, ""}}},
      {"a length in exponent form and a body",
       "Content-Length: 1e3\r\n\r\n{\"id\":1}Content-Length: 2\r\n\r\n{}",
       {{Status::SKIPPED, ""}, {Status::MESSAGE, "{}"}, {Status::END, ""}}},
      {"a length beyond 64 bits and a body",
       "Content-Length: 18446744073709551617\r\n\r\n{}Content-Length: 2\r\n\r\n{}",
       {{Status::SKIPPED, ""}, {Status::MESSAGE, "{}"}, {Status::END, ""}}},
      {"a false length far above the maximum",
       "Content-Length: 1000000000000\r\n\r\n{}Content-Length: 2\r\n\r\n{}",
       {{Status::SKIPPED, ""}, {Status::MESSAGE, "{}"}, {Status::END, ""}}},
      {"a header line run into what went before",
       "{\"id\":1}Content-Length: 2\r\n\r\n{}",
       {{Status::SKIPPED, ""}, {Status::MESSAGE, "{}"}, {Status::END, ""}}},
      {"a header line too long to be one",
       std::string(5000, 'x') + "\r\nContent-Length: 2\r\n\r\n{}",
       {{Status::SKIPPED, ""}, {Status::MESSAGE, "{}"}, {Status::END, ""}}},
      {"a length that no header follows",
       "Content-Length: 1x\r\n\r\n{}",
       {{Status::SKIPPED, ""}, {Status::END, ""}}},
      {"cut off in the body", "Content-Length: 9\r\n\r\n{}", {{Status::CUT_OFF, ""}}},
      {"cut off in the header", "Content-Length: 9\r\n", {{Status::CUT_OFF, ""}}},
      {"nothing", "", {{Status::END, ""}}},
  };
  for (const FramingCase& c : cases) {
    // One byte a read puts a break at every place in the input, inside header names, line ends and
    // bodies; 5 breaks it at uneven places; 4096 hands over all but the longest input at once. The
    // outcomes must not depend on it.
    for (size_t step : {size_t{1}, size_t{5}, size_t{4096}}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(step) + " bytes a read");
      // The maximum of 32 bytes makes the body of 40 too large, while the bodies that are to be
      // read fit.
      const std::vector<Outcome> outcomes = read_all(c.input, step, 32);
      // Asserted, not just expected, because the loop below uses the same index in both lists.
      ASSERT_EQ(outcomes.size(), c.expected.size());
      for (size_t idx = 0; idx < outcomes.size(); ++idx) {
        EXPECT_EQ(outcomes[idx].status, c.expected[idx].status) << idx;
        EXPECT_EQ(outcomes[idx].body, c.expected[idx].body) << idx;
      }
    }
  }
}

// Hands out `size` bytes of a body that no line ends, made up as they are
// asked for, then a message.
class LongBodySource final : public ByteSource {
 public:
  explicit LongBodySource(uint64_t size)
      : header_("Content-Length: " + std::to_string(size) + "\r\n\r\n"),
        trailer_("Content-Length: 2\r\n\r\n{}"),
        body_left_(size) {}
  // Gives the header, then the body, then the trailer; a single read never runs from one into the
  // next. After the trailer it returns a count of 0 without the failure flag, which the reader
  // takes as a plain end of input.
  ReadResult read(char* data, size_t size) override {
    if (!header_.empty()) {
      return take(header_, data, size);
    }
    if (body_left_ > 0) {
      // The smaller value is picked in 64 bits and is at most size, so the cast back to size_t
      // loses nothing.
      const size_t count = static_cast<size_t>(std::min<uint64_t>(size, body_left_));
      std::memset(data, 'x', count);
      body_left_ -= count;
      return ReadResult{count, false};
    }
    return take(trailer_, data, size);
  }

 private:
  // Moves up to size bytes from the front of text and erases them there; the emptied string is
  // what tells read to go on to the next part.
  static ReadResult take(std::string& text, char* data, size_t size) {
    const size_t count = std::min(size, text.size());
    std::memcpy(data, text.data(), count);
    text.erase(0, count);
    return ReadResult{count, false};
  }
  std::string header_;
  std::string trailer_;
  // The body exists only as this count, so the source itself needs no memory for it.
  uint64_t body_left_;
};

TEST(MessageReader, PassesOverABodyAboveTheMaximumAndReadsTheNextMessage) {
  // 64 MiB above a maximum of 1 MiB: it is read in pieces, never held.
  LongBodySource source(uint64_t{64} << 20);
  MessageReader reader(source, size_t{1} << 20);
  std::string body;
  EXPECT_EQ(reader.next(body), Status::SKIPPED);
  EXPECT_EQ(reader.reason(), "it is larger than the server takes");
  // The capacity is checked, not the size: a string that had held the body and was then cleared
  // would have size 0 but could still show the large allocation.
  EXPECT_LT(body.capacity(), size_t{1} << 20);
  EXPECT_EQ(reader.next(body), Status::MESSAGE);
  EXPECT_EQ(body, "{}");
  EXPECT_EQ(reader.next(body), Status::END);
}

// A source whose reading fails after its text.
class FailingSource final : public ByteSource {
 public:
  explicit FailingSource(std::string text) : text_(std::move(text)) {}
  ReadResult read(char* data, size_t size) override {
    const size_t count = std::min(size, text_.size());
    std::memcpy(data, text_.data(), count);
    text_.erase(0, count);
    // The failure is reported only by a read that has no bytes to give, so the whole text is
    // delivered first; with an empty text the very first read fails.
    return ReadResult{count, count == 0};
  }

 private:
  std::string text_;
};

TEST(MessageReader, AFailedReadEndsTheInputAsCutOff) {
  // The input fails before any byte, and right after a complete message. Both are places where a
  // plain end of input would give END, so CUT_OFF here can come only from the failure.
  for (const std::string& input : {std::string(), std::string("Content-Length: 2\r\n\r\n{}")}) {
    SCOPED_TRACE(input);
    FailingSource source(input);
    MessageReader reader(source);
    std::string body;
    Status status = reader.next(body);
    if (!input.empty()) {
      EXPECT_EQ(status, Status::MESSAGE);
      status = reader.next(body);
    }
    EXPECT_EQ(status, Status::CUT_OFF);
    // An input that stops inside a frame gives the same status, so the flag and the reason are
    // checked as well.
    EXPECT_TRUE(reader.input_failed());
    EXPECT_EQ(reader.reason(), "the input could not be read");
  }
}

TEST(FrameMessage, CountsTheBodysBytes) {
  // The arrow is one character but three bytes in UTF-8; with the two quotes that makes 5, where
  // counting characters would give 3.
  EXPECT_EQ(frame_message("\"\xE2\x86\x92\""), "Content-Length: 5\r\n\r\n\"\xE2\x86\x92\"");
}

}  // namespace
}  // namespace vodiv
