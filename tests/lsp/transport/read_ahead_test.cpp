// serve() in process on input that comes in steps, so that what has come
// when a text change is handled is chosen by the test: a change is passed
// over only when a newer one of the same document has begun to come.
#include "lsp/transport/read_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp/session/server.h"
#include "lsp/transport/framing.h"
#include "lsp/transport/transport.h"
#include "support/byte_doubles.h"

namespace vodiv {
namespace {

using nlohmann::json;

// The input in steps: the bytes of a step have come once a read has reached
// it, and a read never runs into the next step, as a pipe's reader gets
// only what its writer has written so far.
class SteppedSource final : public ByteSource {
 public:
  explicit SteppedSource(const std::vector<std::string>& steps) {
    for (const std::string& step : steps) {
      bytes_ += step;
      ends_.push_back(bytes_.size());
    }
  }
  ReadResult read(char* data, size_t size) override {
    while (step_ < ends_.size() && pos_ == ends_[step_]) {
      ++step_;  // the wait for the next step
    }
    if (step_ == ends_.size()) {
      return ReadResult{};
    }
    const size_t count = std::min(size, ends_[step_] - pos_);
    std::memcpy(data, bytes_.data() + pos_, count);
    pos_ += count;
    return ReadResult{count, false};
  }
  bool ready() override { return step_ < ends_.size() && pos_ < ends_[step_]; }

 private:
  std::string bytes_;
  std::vector<size_t> ends_;
  size_t step_ = 0;
  size_t pos_ = 0;
};

std::string message(const json& value) {
  return frame_message(value.dump());
}

std::string notice(const std::string& method, const json& params) {
  return message(json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

const std::string kInitialize =
    message(json{{"jsonrpc", "2.0"}, {"id", 0}, {"method", "initialize"}, {"params", {}}}) +
    notice("initialized", json::object());

std::string open(const std::string& uri, int version) {
  return notice("textDocument/didOpen",
                json{{"textDocument", {{"uri", uri}, {"version", version}, {"text", "'A c\n"}}}});
}

std::string change(const std::string& uri, int version) {
  return notice("textDocument/didChange",
                json{{"textDocument", {{"uri", uri}, {"version", version}}},
                     {"contentChanges", json::array({json{{"text", "'A c\n"}}})}});
}

std::string hover(const std::string& uri, int id) {
  return message(
      json{{"jsonrpc", "2.0"},
           {"id", id},
           {"method", "textDocument/hover"},
           {"params",
            {{"textDocument", {{"uri", uri}}}, {"position", {{"line", 0}, {"character", 0}}}}}});
}

const std::string kShutdown =
    message(json{{"jsonrpc", "2.0"}, {"id", 99}, {"method", "shutdown"}}) +
    notice("exit", json::object());

struct Served {
  int status = 0;
  std::vector<std::string> messages;  // "a 2" for a publish of a's version 2, "#7" for an answer
  std::string error;
};

Served serve_steps(const std::vector<std::string>& steps) {
  LanguageServer server(MessageLanguage::ENGLISH, "1.0");
  SteppedSource source(steps);
  CaptureSink output;
  CaptureSink error;
  Served served;
  served.status = serve(server, ServerStreams{source, output, error});
  StringSource replies(output.text());
  MessageReader reader(replies);
  std::string body;
  while (reader.next(body) == MessageReader::Status::MESSAGE) {
    const json reply = json::parse(body);
    if (reply.contains("id")) {
      // Appended, not added: GCC 12 warns falsely on a literal + a string.
      served.messages.push_back(std::string("#").append(reply["id"].dump()));
    } else {
      const json& params = reply["params"];
      served.messages.push_back(params["uri"].get<std::string>() + " " +
                                params.value("version", json("none")).dump());
    }
  }
  served.error = error.text();
  return served;
}

TEST(ReadAhead, PassesOverAChangeOnlyWhenANewerOneOfItsDocumentHasBegunToCome) {
  using Messages = std::vector<std::string>;
  struct Case {
    const char* name;
    std::vector<std::string> steps;
    Messages messages;
  };
  const std::string no_changes = notice(
      "textDocument/didChange",
      json{{"textDocument", {{"uri", "a"}, {"version", 9}}}, {"contentChanges", json::array()}});
  const std::vector<Case> cases = {
      {"a burst",
       {kInitialize + open("a", 1) + change("a", 2) + change("a", 3) + change("a", 4) + kShutdown},
       {"#0", "a 1", "a 4", "#99"}},
      {"each change alone",
       {kInitialize + open("a", 1) + change("a", 2), change("a", 3), kShutdown},
       {"#0", "a 1", "a 2", "a 3", "#99"}},
      // The reader cannot wait for what has not begun: the change before it is published.
      {"the next change not yet begun",
       {kInitialize + open("a", 1) + change("a", 2) + change("a", 3), change("a", 4) + kShutdown},
       {"#0", "a 1", "a 3", "a 4", "#99"}},
      {"the next change begun, not yet whole",
       {kInitialize + open("a", 1) + change("a", 2) + change("a", 3).substr(0, 30),
        change("a", 3).substr(30) + kShutdown},
       {"#0", "a 1", "a 3", "#99"}},
      {"a request between",
       {kInitialize + open("a", 1) + change("a", 2) + hover("a", 5) + change("a", 3) + kShutdown},
       {"#0", "a 1", "a 2", "#5", "a 3", "#99"}},
      {"another document between",
       {kInitialize + open("a", 1) + open("b", 1) + change("a", 2) + change("b", 2) +
        change("a", 3) + kShutdown},
       {"#0", "a 1", "b 1", "a 2", "b 2", "a 3", "#99"}},
      {"a change that gives no text",
       {kInitialize + open("a", 1) + change("a", 2) + no_changes + kShutdown},
       {"#0", "a 1", "a 2", "#99"}},
      {"the input's end",
       {kInitialize + open("a", 1) + change("a", 2) + change("a", 3)},
       {"#0", "a 1", "a 3"}},
      {"the exit",
       {kInitialize + open("a", 1) + change("a", 2) + notice("exit", json::object())},
       {"#0", "a 1", "a 2"}},
      {"before initialize",
       {change("a", 2) + change("a", 3) + kInitialize + change("a", 4) + kShutdown},
       {"#0", "a 4", "#99"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(serve_steps(c.steps).messages, c.messages);
  }
}

// A change is passed over only for one the server will take in its place:
// the document is named exactly when the change gives a whole text.
TEST(ReadAhead, AReceivedMessageNamesTheDocumentOnlyOfAChangeThatGivesItsText) {
  const json document = {{"uri", "a"}, {"version", 2}};
  const json text = json::array({json{{"text", "'A c\n"}}});
  struct Case {
    const char* name;
    json message;
    const char* uri;
  };
  const auto change_with = [](const json& params) {
    return json{{"jsonrpc", "2.0"}, {"method", "textDocument/didChange"}, {"params", params}};
  };
  const std::vector<Case> cases = {
      {"a whole text", change_with({{"textDocument", document}, {"contentChanges", text}}), "a"},
      {"the last of several",
       change_with({{"textDocument", document},
                    {"contentChanges", json::array({json{{"text", 1}}, json{{"text", ""}}})}}),
       "a"},
      {"no changes", change_with({{"textDocument", document}, {"contentChanges", json::array()}}),
       ""},
      {"a text that is no string",
       change_with(
           {{"textDocument", document}, {"contentChanges", json::array({json{{"text", 1}}})}}),
       ""},
      {"no uri", change_with({{"textDocument", {{"version", 2}}}, {"contentChanges", text}}), ""},
      {"no params", json{{"jsonrpc", "2.0"}, {"method", "textDocument/didChange"}}, ""},
      {"asked as a request",
       json{{"jsonrpc", "2.0"},
            {"id", 1},
            {"method", "textDocument/didChange"},
            {"params", {{"textDocument", document}, {"contentChanges", text}}}},
       ""},
      {"an opening",
       json{{"jsonrpc", "2.0"},
            {"method", "textDocument/didOpen"},
            {"params", {{"textDocument", {{"uri", "a"}, {"text", "'A c\n"}}}}}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string body = c.message.dump();
    EXPECT_EQ(LanguageServer(MessageLanguage::ENGLISH, "1.0").receive(body).changed_uri, c.uri);
    EXPECT_TRUE(body.empty());
  }
}

TEST(ReadAhead, WhatCannotBeReadAfterAChangeComesAfterItsPublish) {
  const std::vector<std::string> steps = {kInitialize + open("a", 1) + change("a", 2) +
                                          "Content-Length: x\r\n\r\n{}" + change("a", 3) +
                                          change("a", 4) + "Content-Length: 50\r\n\r\n{"};
  const Served served = serve_steps(steps);
  EXPECT_EQ(served.messages, (std::vector<std::string>{"#0", "a 1", "a 2", "a 4"}));
  EXPECT_EQ(served.error,
            "vodiv-lsp: message skipped: its Content-Length is not a number\n"
            "vodiv-lsp: message skipped: the input ended inside it\n");
  EXPECT_EQ(served.status, 1);
}

}  // namespace
}  // namespace vodiv
