// The messages as the server writes them, and the reading of a body.
#include "lsp/protocol/encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/protocol/protocol.h"

namespace vodiv {
namespace {

using nlohmann::json;

// Gives the full text of a message in whichever of its two forms it comes: with an empty produce
// callback the text is already there, otherwise the callback is run into a fresh TextPieces.
std::string produced(const OutgoingMessage& message) {
  if (!message.produce) {
    return message.text;
  }
  TextPieces pieces(nullptr);
  message.produce(pieces);
  return pieces.text();
}

// The expected keys stand in alphabetical order, the order in which nlohmann::json itself dumps an
// object, so "error" comes before "id" and "result" after "jsonrpc".
TEST(Encoding, WritesEachMessageWithItsKeysInOrder) {
  struct Case {
    const char* name;
    OutgoingMessage message;
    std::string text;
  };
  const json text_id = "a\"b";
  const json negative = -7;
  // An id must come back digit for digit. 18446744073709551615 fits neither a signed 64-bit
  // integer nor, exactly, a double.
  const json largest = UINT64_MAX;
  const std::vector<Case> cases = {
      {"a result given as text", result_message(json(3), "null"),
       R"({"id":3,"jsonrpc":"2.0","result":null})"},
      {"a string id, escaped", result_message(text_id, "[]"),
       R"({"id":"a\"b","jsonrpc":"2.0","result":[]})"},
      {"a result produced",
       result_message(negative, [](TextPieces& out) { out.text() += "{\"x\":1}"; }),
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
  // The input gives line before character and start before end; the text must have both pairs the
  // other way round.
  append_range(range, Range{{1, 2}, {3, 4}});
  EXPECT_EQ(range, R"({"end":{"character":4,"line":3},"start":{"character":2,"line":1}})");
}

// The library's own reading with a callback that leaves out what is too
// deep: what the server read bodies with before it built them itself.
json read_by_the_library(const std::string& body, bool& too_deep) {
  // The depth passed for an opening bracket counts the containers already open around it, so the
  // outermost has depth 0 and kMaxNesting levels are let through.
  const json::parser_callback_t limit = [&too_deep](int depth, json::parse_event_t event, json&) {
    const bool opens =
        event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
    if (opens && depth >= kMaxNesting) {
      too_deep = true;
      // Returning false drops this value alone; the parser goes on with what follows it.
      return false;
    }
    return true;
  };
  // With false as the last argument a syntax error gives a discarded value instead of an
  // exception.
  return json::parse(body, limit, false);
}

TEST(Encoding, ReadsABodyAsTheLibraryDoesAndLeavesOutWhatIsTooDeep) {
  // Wraps inner in the given number of levels: nested("[", "5", "]", 2) gives [[5]].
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
  const std::vector<std::string> bodies = {
      R"({"a":1,"b":[true,null,"x",-2,3.5,18446744073709551615],"a":{"c":"\u00e9\n"}})",
      R"({"id":1,"params":)" + nested("[", "5", "]", 80) + "}",
      R"({"id":1,"params":)" + nested("[", "5", "]", 63) + "}",
      R"({"id":1,"params":)" + nested("[", "5", "]", 64) + "}",
      R"({"id":"x","result":)" + nested(R"({"k":)", "[]", "}", 70) + R"(,"after":2})",
      std::string("[") + nested("[", "1", "]", 70) + ",2," + nested("{\"a\":", "1", "}", 70) +
          ",3]",
      "7",
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body.substr(0, 60));
    bool too_deep = false;
    const json expected = read_by_the_library(body, too_deep);
    const ParsedMessage parsed = parse_message(body);
    ASSERT_TRUE(parsed.valid);
    EXPECT_EQ(parsed.too_deep, too_deep);
    EXPECT_EQ(parsed.value, expected);
  }
  // Fixed points beside the comparison: with the outer object, bodies[1] has 81 levels and
  // bodies[2] has 64.
  EXPECT_TRUE(parse_message(bodies[1]).too_deep);
  EXPECT_FALSE(parse_message(bodies[2]).too_deep);
  // In turn: nothing, an object cut off, a missing value, text after the end, and a byte that
  // UTF-8 does not use.
  for (const char* body : {"", "{", R"({"a":})", "[1,2] 3", "\"\xFF\""}) {
    EXPECT_FALSE(parse_message(body).valid) << body;
  }
}

}  // namespace
}  // namespace vodiv
