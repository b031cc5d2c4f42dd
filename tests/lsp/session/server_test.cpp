// The protocol layer in process: each message body handed to the server,
// its answers read back as JSON.
#include "lsp/session/server.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vodiv {
namespace {

using nlohmann::json;

// Gathers the bytes a produced message writes so that they can be measured and parsed. Both
// methods report success in every case, so producing never meets a failing sink here.
class StringSink final : public ByteSink {
 public:
  bool write(std::string_view bytes) override {
    text += bytes;
    return true;
  }
  bool finish() override { return true; }
  std::string text;
};

// The messages the body gives; a produced one is produced as the transport
// does, counted first, and must give as many bytes as it counted.
std::vector<json> handle(LanguageServer& server, std::string body) {
  Replies out;
  // The server empties the string it is given, as the next check demands; body is this helper's
  // own copy, so callers lose nothing.
  server.handle(body, out);
  EXPECT_TRUE(body.empty()) << "the body is let go of once read";
  std::vector<json> messages;
  for (const OutgoingMessage& message : out.messages) {
    // Without a produce function the message carries its whole text already.
    if (!message.produce) {
      messages.push_back(json::parse(message.text));
      continue;
    }
    TextPieces counted(nullptr);
    message.produce(counted);
    counted.flush();
    StringSink sink;
    TextPieces written(&sink);
    // The same function runs a second time, now into the sink, so it must be repeatable: if the
    // runs differed, a length taken from the first would be wrong for the bytes of the second.
    message.produce(written);
    written.flush();
    EXPECT_EQ(sink.text.size(), counted.size());
    messages.push_back(json::parse(sink.text));
  }
  return messages;
}

std::string request(const std::string& method, const json& params) {
  return json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", params}}.dump();
}

TEST(LanguageServer, DecodesEachMethodsParamsAndSaysWhatIsWrong) {
  LanguageServer server(MessageLanguage::ENGLISH, "1.0");
  handle(server, request("initialize", json::object()));
  const json at = {{"line", 0}, {"character", 0}};
  const json doc = {{"uri", "u"}};
  struct Case {
    std::string method;
    json params;
    std::string error;  // empty: a result
  };
  // The expected texts pin which fault is named first: empty hover params are reported for
  // 'position', not for 'textDocument'. 4294967296 is 2^32, one more than 32 unsigned bits hold. A
  // range of 5 is reported as lacking its 'start'.
  const std::vector<Case> cases = {
      {"textDocument/hover", json::object(), "invalid params: no field 'position'"},
      {"textDocument/hover", {{"position", at}}, "invalid params: no field 'textDocument'"},
      {"textDocument/hover",
       {{"position", at}, {"textDocument", {{"uri", 3}}}},
       "invalid params: 'uri' is not a string"},
      {"textDocument/hover",
       {{"position", {{"line", 4294967296}, {"character", 0}}}, {"textDocument", doc}},
       "invalid params: 'line' is not an unsigned integer"},
      {"textDocument/hover", {{"position", at}, {"textDocument", doc}}, ""},
      {"textDocument/inlayHint",
       {{"range", {{"start", at}}}, {"textDocument", doc}},
       "invalid params: no field 'end'"},
      {"textDocument/inlayHint",
       {{"range", {{"start", at}, {"end", at}}}, {"textDocument", doc}},
       ""},
      {"textDocument/codeAction",
       {{"range", 5}, {"textDocument", doc}},
       "invalid params: no field 'start'"},
      {"textDocument/frobnicate", json::object(), "unknown method 'textDocument/frobnicate'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.params.dump());
    const std::vector<json> messages = handle(server, request(c.method, c.params));
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0]["id"], 1);
    if (c.error.empty()) {
      // No document was opened here, yet well-formed params for "u" must get a result; a null one
      // passes too, since contains looks only for the key.
      EXPECT_TRUE(messages[0].contains("result")) << messages[0].dump();
    } else {
      EXPECT_EQ(messages[0]["error"]["message"], c.error) << messages[0].dump();
    }
  }
}

TEST(LanguageServer, ADocumentsTextIsTakenOnceAndItsAnswersProducedInPieces) {
  LanguageServer server(MessageLanguage::ENGLISH, "1.0");
  handle(server, request("initialize", json::object()));
  std::string song;
  for (int line = 0; line < 3000; ++line) {
    song += "'A {ce}4,10,5 {ceg}4\n";  // 6000 hints: more than one piece
  }
  // A notification has no id to answer; the one message that comes back must carry the version
  // sent.
  const std::vector<json> published = handle(
      server, json{{"jsonrpc", "2.0"},
                   {"method", "textDocument/didOpen"},
                   {"params", {{"textDocument", {{"uri", "u"}, {"version", 4}, {"text", song}}}}}}
                  .dump());
  ASSERT_EQ(published.size(), 1U);
  EXPECT_EQ(published[0]["params"]["version"], 4);
  const json whole = {{"start", {{"line", 0}, {"character", 0}}},
                      {"end", {{"line", 3000}, {"character", 0}}}};
  const std::vector<json> hints = handle(
      server,
      request("textDocument/inlayHint", {{"textDocument", {{"uri", "u"}}}, {"range", whole}}));
  ASSERT_EQ(hints.size(), 1U);
  ASSERT_EQ(hints[0]["result"].size(), 6000U);
  // The last hint stands at the end of the last line: 3 characters for "'A ", 4 for {ce}, 6 for
  // 4,10,5, a space, 5 for {ceg} and 1 for the 4 make 20.
  EXPECT_EQ(hints[0]["result"][5999], (json{{"label", "→ c#11e#10g#11"},
                                            {"paddingLeft", true},
                                            {"position", {{"line", 2999}, {"character", 20}}}}));
}

}  // namespace
}  // namespace vodiv
