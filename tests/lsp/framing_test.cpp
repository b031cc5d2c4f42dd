/*
 * Checks how messages with a Content-Length header are read from a byte stream and written to one.
 * TrickleSource plays the stream, read_all calls MessageReader until it reports an end, and the
 * test compares the statuses and bodies in order. Each input is read in several step sizes,
 * because the result must not depend on how the bytes happen to arrive. A frame that cannot be
 * used is reported as SKIPPED and reading goes on; an input that stops inside a frame gives
 * CUT_OFF.
 */
#include "lsp/framing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace vodiv {
namespace {

// Hands out its text a few bytes at a time, as a pipe may.
class TrickleSource final : public ByteSource {
 public:
  TrickleSource(std::string text, size_t step) : text_(std::move(text)), step_(step) {}
  ReadResult read(char* data, size_t size) override {
    // pos_ never passes the text's size, so the subtraction cannot wrap. Once the text is used up
    // the count is 0, which the reader takes as the end of the input.
    const size_t count = std::min({size, step_, text_.size() - pos_});
    std::memcpy(data, text_.data() + pos_, count);
    pos_ += count;
    return ReadResult{count, false};
  }

 private:
  std::string text_;
  size_t step_;
  size_t pos_ = 0;
};

using Status = MessageReader::Status;

struct Outcome {
  Status status;
  std::string body;  // for a message
};

// Ends at the first END or CUT_OFF, so the last outcome tells how the input ended. The body is
// kept for a MESSAGE only, so the comparison does not depend on what another status leaves in the
// string.
std::vector<Outcome> read_all(const std::string& input, size_t step, size_t max_body = 1 << 20) {
  TrickleSource source(input, step);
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

struct FramingCase {
  const char* name;
  std::string input;
  std::vector<Outcome> expected;
};

TEST(MessageReader, ReadsFramesAndPassesOverWhatItCannotRead) {
  // Without a usable length only the header is passed over, and the next frame starts right after
  // its blank line. With a length over the limit the body has to be passed over too, or its 40
  // bytes would be read as a header.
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
      {"cut off in the body", "Content-Length: 9\r\n\r\n{}", {{Status::CUT_OFF, ""}}},
      {"cut off in the header", "Content-Length: 9\r\n", {{Status::CUT_OFF, ""}}},
      {"nothing", "", {{Status::END, ""}}},
  };
  for (const FramingCase& c : cases) {
    // One byte a read splits every header name and line end; 4096 hands over the whole input at
    // once, so the reader must keep the bytes behind one message for the next.
    for (size_t step : {size_t{1}, size_t{5}, size_t{4096}}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(step) + " bytes a read");
      // The limit of 32 bytes lets the small bodies through and turns away the one of 40.
      const std::vector<Outcome> outcomes = read_all(c.input, step, 32);
      ASSERT_EQ(outcomes.size(), c.expected.size());
      for (size_t idx = 0; idx < outcomes.size(); ++idx) {
        EXPECT_EQ(outcomes[idx].status, c.expected[idx].status) << idx;
        EXPECT_EQ(outcomes[idx].body, c.expected[idx].body) << idx;
      }
    }
  }
}

TEST(FrameMessage, CountsTheBodysBytes) {
  // The arrow is one character but three bytes, and with the two quotes that makes 5.
  EXPECT_EQ(frame_message("\"\xE2\x86\x92\""), "Content-Length: 5\r\n\r\n\"\xE2\x86\x92\"");
}

}  // namespace
}  // namespace vodiv
