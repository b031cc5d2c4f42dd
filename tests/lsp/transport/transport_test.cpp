// serve() in process: the server behind the framing, on byte streams that
// a test controls, so that a bad stream or a failing output is had at will.
#include "lsp/transport/transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp/session/server.h"
#include "lsp/transport/framing.h"
#include "support/byte_doubles.h"

namespace vodiv {
namespace {

using nlohmann::json;

// Keeps what it is given, up to `room` bytes; refuses the write that would
// go beyond, and the finish when told to.
class TextSink final : public ByteSink {
 public:
  explicit TextSink(size_t room = SIZE_MAX, bool finish_fails = false)
      : room_(room), finish_fails_(finish_fails) {}
  bool write(std::string_view bytes) override {
    if (text.size() + bytes.size() > room_) {
      return false;
    }
    text += bytes;
    return true;
  }
  bool finish() override { return !finish_fails_; }
  std::string text;

 private:
  size_t room_;
  bool finish_fails_;
};

std::string request(int id) {
  return frame_message(json{{"jsonrpc", "2.0"}, {"id", id}, {"method", "shutdown"}}.dump());
}

const std::string kInitialize =
    frame_message(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{}})");

struct Served {
  int status = 0;
  std::vector<json> messages;
  std::string error;
};

Served serve_text(const std::string& input, size_t step = 4096, TextSink output = TextSink()) {
  LanguageServer server(MessageLanguage::ENGLISH, "1.0");
  StringSource source(input, step);
  TextSink error;
  Served served;
  served.status = serve(server, ServerStreams{source, output, error});
  StringSource replies(output.text, SIZE_MAX);
  MessageReader reader(replies);
  std::string body;
  while (reader.next(body) == MessageReader::Status::MESSAGE) {
    served.messages.push_back(json::parse(body));
  }
  served.error = error.text;
  return served;
}

// The ids of the answers, in order.
std::vector<json> ids(const Served& served) {
  std::vector<json> found;
  for (const json& message : served.messages) {
    found.push_back(message.value("id", json()));
  }
  return found;
}

TEST(Serve, AfterEachBadHeaderTheNextTwentyRequestsAreAnswered) {
  const std::string body = R"({"jsonrpc":"2.0","id":99,"method":"shutdown"})";
  const std::vector<std::string> headers = {
      "Content-Type: application/vscode-jsonrpc",
      "Content-Length: -1",
      "Content-Length: 1e3",
      "Content-Length: 18446744073709551617",
      "Content-Length: 1000000000000",
  };
  for (const std::string& header : headers) {
    SCOPED_TRACE(header);
    std::string input = kInitialize + header + "\r\n\r\n" + body;
    std::vector<json> expected = {0};
    for (int id = 1; id <= 20; ++id) {
      input += request(id);
      expected.push_back(id);
    }
    const Served served = serve_text(input);
    EXPECT_EQ(ids(served), expected);
    // One line for the message passed over; the shutdown came after it.
    EXPECT_EQ(std::count(served.error.begin(), served.error.end(), '\n'), 1) << served.error;
    EXPECT_EQ(served.status, 0);
  }
}

// Params nested so that the whole message has this many levels.
std::string shutdown_nested(int levels) {
  const auto inner = static_cast<size_t>(levels - 1);
  return R"({"jsonrpc":"2.0","id":7,"method":"shutdown","params":)" + std::string(inner, '[') +
         std::string(inner, ']') + "}";
}

TEST(Serve, MessagesNestedDeepAreAnsweredWhenTheyAskOrElseSkipped) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  struct Case {
    const char* name;
    std::string body;
    std::vector<json> ids;  // after the initialize
    int error_lines;
    bool too_deep;  // the request is answered with that error
  };
  const std::vector<Case> cases = {
      {"in the id", R"({"jsonrpc":"2.0","id":)" + deep + R"(,"method":"shutdown"})", {1}, 1, false},
      {"in the params",
       R"({"jsonrpc":"2.0","id":7,"method":"shutdown","params":)" + deep + "}",
       {7, 1},
       0,
       true},
      {"in a result", R"({"jsonrpc":"2.0","id":7,"result":)" + deep + "}", {1}, 1, false},
      {"at the top", deep, {1}, 1, false},
      // The limit's two sides.
      {"64 levels", shutdown_nested(64), {7, 1}, 0, false},
      {"65 levels", shutdown_nested(65), {7, 1}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Served served = serve_text(kInitialize + frame_message(c.body) + request(1));
    std::vector<json> expected = {0};
    expected.insert(expected.end(), c.ids.begin(), c.ids.end());
    ASSERT_EQ(ids(served), expected);
    if (c.too_deep) {
      EXPECT_EQ(served.messages[1]["error"]["code"], -32600);
      EXPECT_EQ(served.messages[1]["error"]["message"],
                "the message is nested more than 64 levels deep");
    } else if (c.ids.size() == 2) {
      EXPECT_FALSE(served.messages[1].contains("error")) << served.messages[1].dump();
    }
    EXPECT_EQ(std::count(served.error.begin(), served.error.end(), '\n'), c.error_lines)
        << served.error;
  }
}

TEST(Serve, ABodyHandedOverOneByteAtATimeIsOneMessage) {
  const Served served = serve_text(kInitialize + request(1), 1);
  EXPECT_EQ(ids(served), (std::vector<json>{0, 1}));
  EXPECT_EQ(served.status, 0);
}

TEST(Serve, AnOutputThatFailsEndsTheServerWithOneLine) {
  struct Case {
    const char* name;
    TextSink output;
  };
  const std::vector<Case> cases = {
      {"the first write", TextSink(0)},
      {"a later write", TextSink(1000)},
      {"the close", TextSink(SIZE_MAX, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string input = kInitialize;
    for (int id = 1; id <= 20; ++id) {
      input += request(id);
    }
    const Served served = serve_text(input, 4096, c.output);
    EXPECT_EQ(served.status, 1);
    EXPECT_EQ(served.error.rfind("vodiv-lsp: cannot write to standard output: ", 0), 0U)
        << served.error;
    EXPECT_EQ(std::count(served.error.begin(), served.error.end(), '\n'), 1) << served.error;
  }
}

}  // namespace
}  // namespace vodiv
