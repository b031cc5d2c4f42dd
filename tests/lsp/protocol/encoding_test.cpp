// The messages as the server writes them, and the reading of a body.
#include "lsp/protocol/encoding.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lsp/protocol/protocol.h"

namespace vodiv {
namespace {

using nlohmann::json;

std::string produced(const OutgoingMessage& message) {
  if (!message.produce) {
    return message.text;
  }
  TextPieces pieces(nullptr);
  message.produce(pieces);
  return pieces.text();
}

TEST(Encoding, WritesEachMessageWithItsKeysInOrder) {
  struct Case {
    const char* name;
    OutgoingMessage message;
    std::string text;
  };
  const json text_id = "a\"b";
  const json negative = -7;
  const json largest = UINT64_MAX;
  const std::vector<Case> cases = {
      {"a result given as text", result_message(json(3), "null"),
       R"({"id":3,"jsonrpc":"2.0","result":null})"},
      {"a string id, escaped", result_message(text_id, "[]"),
       R"({"id":"a\"b","jsonrpc":"2.0","result":[]})"},
      {"a result produced",
       result_message(
           negative, [](TextPieces& out) { out.text() += "{\"x\":1}"; }, "cancelled"),
       R"({"id":-7,"jsonrpc":"2.0","result":{"x":1}})"},
      {"an error", error_message(&largest, -32601, "unknown method 'x\n'"),
       R"({"error":{"code":-32601,"message":"unknown method 'x\n'"},"id":18446744073709551615,"jsonrpc":"2.0"})"},
      {"an error to no id", error_message(nullptr, -32700, "no JSON"),
       R"({"error":{"code":-32700,"message":"no JSON"},"id":null,"jsonrpc":"2.0"})"},
      {"a notification", notification_message("a/b", [](TextPieces& out) { out.text() += "{}"; }),
       R"({"jsonrpc":"2.0","method":"a/b","params":{}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(produced(c.message), c.text);
  }
  std::string range;
  append_range(range, Range{{1, 2}, {3, 4}});
  EXPECT_EQ(range, R"({"end":{"character":4,"line":3},"start":{"character":2,"line":1}})");
}

// The library's own reading with a callback that leaves out what is too
// deep: what the server read bodies with before it built them itself.
json read_by_the_library(const std::string& body, bool& too_deep) {
  const json::parser_callback_t limit = [&too_deep](int depth, json::parse_event_t event, json&) {
    const bool opens =
        event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
    if (opens && depth >= kMaxNesting) {
      too_deep = true;
      return false;
    }
    return true;
  };
  return json::parse(body, limit, false);
}

TEST(Encoding, ReadsABodyAsTheLibraryDoesAndLeavesOutWhatIsTooDeep) {
  const auto nested = [](const std::string& open, const std::string& inner,
                         const std::string& close, int levels) {
    std::string text;
    for (int level = 0; level < levels; ++level) {
      text += open;
    }
    text += inner;
    for (int level = 0; level < levels; ++level) {
      text += close;
    }
    return text;
  };
  // Built by appending: GCC 12 warns falsely on a literal added to a string.
  const auto joined = [](std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const std::string_view piece : pieces) {
      text.append(piece);
    }
    return text;
  };
  const std::vector<std::string> bodies = {
      R"({"a":1,"b":[true,null,"x",-2,3.5,18446744073709551615],"a":{"c":"\u00e9\n"}})",
      joined({R"({"id":1,"params":)", nested("[", "5", "]", 80), "}"}),
      joined({R"({"id":1,"params":)", nested("[", "5", "]", 63), "}"}),
      joined({R"({"id":1,"params":)", nested("[", "5", "]", 64), "}"}),
      joined({R"({"id":"x","result":)", nested(R"({"k":)", "[]", "}", 70), R"(,"after":2})"}),
      joined({"[", nested("[", "1", "]", 70), ",2,", nested("{\"a\":", "1", "}", 70), ",3]"}),
      "7",
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body.substr(0, 60));
    bool too_deep = false;
    const json expected = read_by_the_library(body, too_deep);
    std::string read = body;
    const ParsedMessage parsed = parse_message(read);
    ASSERT_TRUE(parsed.valid);
    EXPECT_EQ(parsed.too_deep, too_deep);
    EXPECT_EQ(parsed.value, expected);
  }
  std::string deeper = bodies[1];
  EXPECT_TRUE(parse_message(deeper).too_deep);
  std::string shallower = bodies[2];
  EXPECT_FALSE(parse_message(shallower).too_deep);
  for (std::string body : {"", "{", R"({"a":})", "[1,2] 3", "\"\xFF\"", R"("\ud83")"}) {
    EXPECT_FALSE(parse_message(body).valid) << body;
  }
}

// A half of a pair alone is U+FFFD; a whole pair, an escaped backslash
// before a 'u' and the other escapes are read as they stand.
TEST(Encoding, TakesALoneSurrogateAsTheReplacementCharacter) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"("a\ud83db")", "a\uFFFDb"},
      {R"("\udc00")", "\uFFFD"},
      {R"("\uD83D\uD83D\uDE00")", "\uFFFD\U0001F600"},
      {R"("\ud83d\u0041")", "\uFFFDA"},
      {R"("\ud83d\n")", "\uFFFD\n"},
      {R"("x\ud83d")", "x\uFFFD"},
      {R"("\\ud83d")", "\\ud83d"},
      {R"("\\\ud83d")", "\\\uFFFD"},
      {R"({"\ud800":"\u00e9"})", ""},
  };
  for (const auto& [body, text] : cases) {
    SCOPED_TRACE(body);
    std::string read = body;
    const ParsedMessage parsed = parse_message(read);
    ASSERT_TRUE(parsed.valid);
    if (parsed.value.is_object()) {
      EXPECT_EQ(parsed.value, (json{{"\uFFFD", "\u00e9"}}));
    } else {
      EXPECT_EQ(parsed.value, text);
    }
  }
}

}  // namespace
}  // namespace vodiv
