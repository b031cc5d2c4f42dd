// Drives the real vodiv-lsp through its standard streams, in framed
// JSON-RPC messages, as an editor would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "lsp_session.h"
#include "support/sanitizer.h"

namespace vodiv::testing {
namespace {

const std::string kUri = "file:///songs/song.upi";

bool holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// ----- Life cycle

TEST(LifeCycle, AnnouncesWhatItServesAndEndsWithZeroAfterShutdown) {
  // No position encodings are offered here, so the utf-16 expected below is the protocol's
  // default.
  LspSession lsp;
  const json reply = lsp.initialize();
  const json& capabilities = reply["result"]["capabilities"];
  EXPECT_EQ(capabilities["positionEncoding"], "utf-16");
  // Change kind 1 is full synchronization: a change carries the whole new text, which is how the
  // tests below send theirs.
  EXPECT_EQ(capabilities["textDocumentSync"]["change"], 1);
  EXPECT_EQ(capabilities["textDocumentSync"]["openClose"], true);
  EXPECT_EQ(capabilities["hoverProvider"], true);
  EXPECT_EQ(capabilities["inlayHintProvider"], true);
  EXPECT_TRUE(capabilities.contains("codeActionProvider"));
  EXPECT_EQ(reply["result"]["serverInfo"]["name"], "vodiv-lsp");
  EXPECT_EQ(lsp.shut_down(), 0);
}

TEST(LifeCycle, NegotiatesThePositionEncoding) {
  // UTF-8 wins wherever it stands in the client's list; without it the answer is UTF-16, also for
  // an empty list.
  const std::vector<std::pair<json, std::string>> cases = {
      {json::array({"utf-8", "utf-16"}), "utf-8"},
      {json::array({"utf-16", "utf-8"}), "utf-8"},
      {json::array({"utf-32", "utf-16"}), "utf-16"},
      {json::array(), "utf-16"},
  };
  for (const auto& [offered, chosen] : cases) {
    SCOPED_TRACE(offered.dump());
    LspSession lsp;
    const json reply =
        lsp.initialize(json{{"capabilities", {{"general", {{"positionEncodings", offered}}}}}});
    EXPECT_EQ(reply["result"]["capabilities"]["positionEncoding"], chosen);
  }
}

// The exit code tells whether shutdown was requested first: 1 without it, 0 with it. The end of
// the input counts like an exit notification in both respects.
TEST(LifeCycle, ExitWithoutShutdownOrTheInputsEndGivesOne) {
  {
    LspSession lsp;
    lsp.initialize();
    // A notification has no reply to wait for, so the exit code is the one sign that it was
    // handled.
    lsp.notify("exit", json::object());
    EXPECT_EQ(lsp.child().wait_exit(kWait), 1);
  }
  {
    LspSession lsp;
    lsp.initialize();
    lsp.child().close_input();
    EXPECT_EQ(lsp.child().wait_exit(kWait), 1);
  }
  {
    LspSession lsp;
    lsp.initialize();
    lsp.request("shutdown");
    lsp.child().close_input();
    EXPECT_EQ(lsp.child().wait_exit(kWait), 0);
  }
}

// One session goes through the whole life cycle, which also shows that a refused request does not
// end the server.
TEST(LifeCycle, RefusesRequestsBeforeInitializeAndAfterShutdown) {
  LspSession lsp;
  json reply = lsp.request("textDocument/hover",
                           json{{"textDocument", document(kUri)}, {"position", position(0, 0)}});
  // -32002 is the protocol's code for a server not yet initialized. The refusals further down use
  // -32600, an invalid request: a second initialize, and a request after shutdown.
  EXPECT_EQ(reply["error"]["code"], -32002);
  lsp.initialize();
  reply = lsp.request("initialize", json{{"capabilities", json::object()}});
  EXPECT_EQ(reply["error"]["code"], -32600);
  lsp.request("shutdown");
  reply = lsp.request("textDocument/hover",
                      json{{"textDocument", document(kUri)}, {"position", position(0, 0)}});
  EXPECT_EQ(reply["error"]["code"], -32600);
  // The hover refused after shutdown must not undo the shutdown, so the exit code is still 0.
  lsp.notify("exit", json::object());
  EXPECT_EQ(lsp.child().wait_exit(kWait), 0);
}

// With these arguments the process ends by itself: no message is sent and its input is left open.
TEST(CommandLine, HelpVersionAndAWrongArgument) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out_start;
  };
  const std::vector<Case> cases = {
      {{"--help"}, 0, "Usage: vodiv-lsp [OPTION]...\n"},
      {{"--version"}, 0, "vodiv-lsp (VODIV) " VODIV_VERSION "\n"},
      {{"--frobnicate"}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    // LC_ALL=C fixes the language of the usage and error texts that are compared below.
    LspSession lsp({"LC_ALL=C"}, c.arguments);
    EXPECT_EQ(lsp.child().wait_exit(kWait), c.status);
    const std::string out = lsp.child().read_to_end(kWait);
    EXPECT_EQ(out.substr(0, c.out_start.size()), c.out_start);
    if (c.status != 0) {
      // For a wrong argument out_start is empty, so the comparison above holds for whatever was
      // printed. This one demands that standard output stayed empty and the complaint went to
      // standard error.
      EXPECT_EQ(out, "");
      EXPECT_TRUE(holds(lsp.error_text(), "unrecognized argument '--frobnicate'"));
    }
  }
}

// ----- Diagnostics and positions

// A comment line of Japanese, then an error after more Japanese on its own
// line: a comment, and an emoji that Shift_JIS cannot hold.
std::string song_with_error(const std::string& line_end) {
  return "; 日本語のコメント ｶﾀｶﾅ" + line_end + "'A l8 ;ピッチ;😀 {ce}4,300 c" + line_end;
}

// The columns must not depend on the line ending: the CR LF cases expect the same figures as the
// LF cases. What moves them is the encoding, by the wider Japanese text and emoji before the error
// on its line.
TEST(Diagnostics, PutTheErrorUnderItsCharacterInEitherEncoding) {
  struct Case {
    const char* encoding;
    const char* line_end;
    int start;
    int end;
  };
  // "'A l8 ;" 7, "ピッチ" 3 units or 9 bytes, ";" 1, "😀" 2 units or 4
  // bytes, " {ce}4," 7: the delay 300 starts at 20 or 28.
  const std::vector<Case> cases = {
      {"utf-16", "\n", 20, 23},
      {"utf-8", "\n", 28, 31},
      {"utf-16", "\r\n", 20, 23},
      {"utf-8", "\r\n", 28, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.encoding) + (c.line_end[0] == '\r' ? " CR LF" : " LF"));
    LspSession lsp;
    lsp.initialize(
        json{{"capabilities", {{"general", {{"positionEncodings", json::array({c.encoding})}}}}}});
    lsp.open(kUri, song_with_error(c.line_end));
    const json params = lsp.notification("textDocument/publishDiagnostics");
    EXPECT_EQ(params["uri"], kUri);
    EXPECT_EQ(params["version"], 1);
    // This must stop the test on failure, since the element at index 0 is read next and a const
    // json array does not check its bounds.
    ASSERT_EQ(params["diagnostics"].size(), 1U) << params.dump();
    const json& diagnostic = params["diagnostics"][0];
    // The range covers just the three digits of 300, with the end exclusive: 20 to 23 in UTF-16
    // units, 28 to 31 in bytes.
    EXPECT_EQ(diagnostic["range"], range(1, c.start, 1, c.end));
    // Severity 1 is an error in the protocol; 2, used further down, is a warning.
    EXPECT_EQ(diagnostic["severity"], 1);
    EXPECT_EQ(diagnostic["code"], 205);
    EXPECT_EQ(diagnostic["source"], "vodiv");
    EXPECT_EQ(diagnostic["message"], "the delay or speed is greater than 255");
  }
}

// The locale sent in initialize decides, even against the environment: en-US gives English under
// LANG=ja_JP.UTF-8. Without one the environment counts, where LC_MESSAGES goes before LANG.
TEST(Diagnostics, SpeakTheClientsLocaleOrElseTheEnvironments) {
  const std::string japanese = "数値が 255 を越えています";
  const std::string english = "the delay or speed is greater than 255";
  struct Case {
    std::vector<std::string> environment;
    json locale;  // null: none sent
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"LC_ALL=C"}, "ja", japanese},
      {{"LC_ALL=C"}, "ja-JP", japanese},
      {{"LANG=ja_JP.UTF-8"}, nullptr, japanese},
      {{"LANG=ja_JP.UTF-8"}, "en-US", english},
      {{"LC_MESSAGES=ja_JP.UTF-8", "LANG=C"}, nullptr, japanese},
      {{"LC_ALL=C"}, nullptr, english},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment[0] + " " + c.locale.dump());
    LspSession lsp(c.environment);
    // For a null locale the member is left out altogether rather than sent as null.
    lsp.initialize(c.locale.is_null() ? json::object() : json{{"locale", c.locale}});
    lsp.open(kUri, song_with_error("\n"));
    const json params = lsp.notification("textDocument/publishDiagnostics");
    ASSERT_EQ(params["diagnostics"].size(), 1U);
    EXPECT_EQ(params["diagnostics"][0]["message"], c.message);
  }
}

// Follows one document through error, fix, warning and close. Each step reads its own
// publishDiagnostics before the next is sent, so that a later check does not pick up an earlier
// list.
TEST(Diagnostics, AChangeThatFixesTheErrorClearsItAndClosingClearsAll) {
  LspSession lsp;
  lsp.initialize();
  lsp.open(kUri, song_with_error("\n"));
  EXPECT_EQ(lsp.notification("textDocument/publishDiagnostics")["diagnostics"].size(), 1U);

  std::string fixed = song_with_error("\n");
  // The comments in the song hold no digits, so the first "300" found is the delay. With 30 it is
  // below the limit of 255.
  fixed.replace(fixed.find("300"), 3, "30");
  lsp.change(kUri, fixed, 2);
  json params = lsp.notification("textDocument/publishDiagnostics");
  EXPECT_EQ(params["version"], 2);
  // An empty list has to be sent, not left out: a published list replaces the one before it, and
  // without a new one the client would go on showing the old error.
  EXPECT_EQ(params["diagnostics"], json::array());

  // A length that does not divide: a warning, on the command.
  lsp.change(kUri, "'A l5 c\n", 3);
  // A whole note is 128 clocks, and 128 / 5 leaves a remainder, hence the warning. In "'A l5 c"
  // the l stands at column 3.
  params = lsp.notification("textDocument/publishDiagnostics");
  ASSERT_EQ(params["diagnostics"].size(), 1U);
  EXPECT_EQ(params["diagnostics"][0]["severity"], 2);
  EXPECT_EQ(params["diagnostics"][0]["code"], 101);
  EXPECT_EQ(params["diagnostics"][0]["range"]["start"], position(0, 3));

  // After the close the client still holds the warning of version 3, so the server must publish
  // once more, with nothing in the list.
  lsp.notify("textDocument/didClose", json{{"textDocument", document(kUri)}});
  params = lsp.notification("textDocument/publishDiagnostics");
  EXPECT_EQ(params["uri"], kUri);
  EXPECT_EQ(params["diagnostics"], json::array());
  EXPECT_EQ(lsp.shut_down(), 0);
}

// An error leaves the rest of its line only: the lines after it are
// checked with what came before, and answer hovers and hints.
TEST(Diagnostics, EveryLineWithAnErrorAndTheConstructsBetween) {
  // C96 is on the first line, before that line's error, and its effect on the later lines shows
  // that it was kept: {ceg}4 gets 96 / 4 = 24 clocks, 8 for each note, where the default of 128
  // would give 32.
  const std::string song =
      "'A C96 {ce}4,300\n"  // 205; the C96 before it stays
      "'A {ce}4\n"
      "'A {c}\n"  // 201
      "'A {ceg}4\n"
      "'A l#256\n";  // 203
  LspSession lsp;
  lsp.initialize();
  lsp.open(kUri, song);
  const json params = lsp.notification("textDocument/publishDiagnostics");
  std::vector<std::pair<int, int>> found;
  for (const json& diagnostic : params["diagnostics"]) {
    found.emplace_back(diagnostic["range"]["start"]["line"], diagnostic["code"]);
  }
  EXPECT_EQ(found, (std::vector<std::pair<int, int>>{{0, 205}, {2, 201}, {4, 203}}))
      << params.dump();

  const json hints = lsp.request("textDocument/inlayHint", json{{"textDocument", document(kUri)},
                                                                {"range", range(0, 0, 5, 0)}});
  EXPECT_EQ(hints["result"],
            json::array({
                json{{"position", position(1, 8)}, {"label", "→ c4_e1,1,9"}, {"paddingLeft", true}},
                json{{"position", position(3, 9)}, {"label", "→ c#8e#8g#8"}, {"paddingLeft", true}},
            }));
  // Column 5 is the e inside {ceg}4, on a line with a faulty line before and after it.
  const json hover = lsp.request(
      "textDocument/hover", json{{"textDocument", document(kUri)}, {"position", position(3, 5)}});
  const std::string text = hover["result"]["contents"].value("value", "");
  EXPECT_TRUE(holds(text, "`{ceg}4` → `c#8e#8g#8`")) << hover.dump();
  EXPECT_TRUE(holds(text, "24 clocks shared by 3 notes")) << text;
  EXPECT_EQ(lsp.shut_down(), 0);
}

// ----- Hover, inlay hints and the code action

// A semitone bend with delay and speed, continuous notes, and a bend in a
// part that bends by tone periods.
const std::string kSong = "'A {ce}4,10,5 {ceg}4\n'D {ce}4\n";

// For places where a hover is due: a null result has no contents to look into. If the contents
// lack their value the text is empty, and the caller's check for a part of it fails.
std::string hover_text(LspSession& lsp, int line, int character) {
  const json reply = hover_at(lsp, kUri, line, character);
  EXPECT_EQ(reply["result"]["contents"]["kind"], "markdown") << reply.dump();
  return reply["result"]["contents"].value("value", "");
}

TEST(Hover, ASemitoneBendShowsItsFiguresAndItsCourse) {
  LspSession lsp;
  lsp.initialize();
  lsp.open(kUri, kSong);
  // The position is on the e, but the range in the reply is the whole construct {ce}4,10,5,
  // columns 3 to 13 with the end exclusive.
  const json reply = hover_at(lsp, kUri, 0, 5);
  EXPECT_EQ(reply["result"]["range"], range(0, 3, 0, 13));
  const std::string text = reply["result"]["contents"].value("value", "");
  EXPECT_TRUE(holds(text, "`{ce}4,10,5` → `c4_e10,5,51`")) << text;
  EXPECT_TRUE(holds(text, "| clocks | delay | speed | steps | rate |")) << text;
  // The divisions drop their remainders: (32 - 10) / 5 = 4 steps, not 4.4. The 1 added to the rate
  // makes 4 steps of 51 reach 204, so the distance of 200 is covered. The drawing further down has
  // one column for each of the 32 clocks.
  EXPECT_TRUE(holds(text, "| 32 | 10 | 5 | 4 | 51 |")) << text;
  EXPECT_TRUE(holds(text,
                    "128 / 4 = 32 clocks; 4 semitones = 200 units over (32 - delay 10) / "
                    "speed 5 = 4 steps: rate 200 / 4 + 1 = 51"))
      << text;
  // Flat for the delay of 10 clocks, then a step of 51 units every 5
  // clocks, at the full distance of 200 from the fourth.
  EXPECT_TRUE(holds(text,
                    "```text\n"
                    "c ▁▁▁▁▁▁▁▁▁▁▂▂▂▂▂▄▄▄▄▄▆▆▆▆▆███████ e\n"
                    "  0         10                  32\n"
                    "```\n"))
      << text;
}

TEST(Hover, APeriodBendAndContinuousNotes) {
  LspSession lsp;
  lsp.initialize();
  lsp.open(kUri, kSong);
  // Part D's bend has neither delay nor speed written, and both count as 1. That leaves (32 - 1) /
  // 1 = 31 steps for the 787 units, and 787 / 31 + 1 = 26.
  const std::string period = hover_text(lsp, 1, 3);
  EXPECT_TRUE(holds(period, "`{ce}4` → `c4_e1,1,26`")) << period;
  EXPECT_TRUE(holds(period, "by tone periods: 3816 - 3029 = 787 units")) << period;
  EXPECT_TRUE(holds(period, "| 32 | 1 | 1 | 31 | 26 |")) << period;

  // Column 14 is the opening brace of {ceg}4. 32 clocks over 3 notes give 10 each with 2 left
  // over, and the first and last notes get one more each: 11, 10, 11.
  const std::string continuous = hover_text(lsp, 0, 14);
  EXPECT_TRUE(holds(continuous, "`{ceg}4` → `c#11e#10g#11`")) << continuous;
  EXPECT_TRUE(holds(continuous, "32 clocks shared by 3 notes")) << continuous;
  EXPECT_TRUE(holds(continuous, "| 32 | 10 | 2 |")) << continuous;
  EXPECT_TRUE(holds(continuous,
                    "```text\n"
                    "c ████████████████████████ 11\n"
                    "e █████████████████████    10\n"
                    "g ████████████████████████ 11\n"
                    "```\n"))
      << continuous;

  // Between constructs, and past the last, there is nothing to show.
  for (const json& at : {position(0, 13), position(0, 0), position(1, 9), position(7, 0)}) {
    const json reply =
        lsp.request("textDocument/hover", json{{"textDocument", document(kUri)}, {"position", at}});
    // The member must be present and null. Reading it alone would not tell that from an error
    // reply, which has no result.
    EXPECT_TRUE(reply.contains("result") && reply["result"].is_null()) << at.dump();
  }
}

TEST(InlayHints, StandAfterEachExpandedConstructInTheRange) {
  LspSession lsp;
  lsp.initialize();
  lsp.open(kUri, kSong);
  json reply = lsp.request("textDocument/inlayHint",
                           json{{"textDocument", document(kUri)}, {"range", range(0, 0, 2, 0)}});
  const json expected = json::array({
      json{{"position", position(0, 13)}, {"label", "→ c4_e10,5,51"}, {"paddingLeft", true}},
      json{{"position", position(0, 20)}, {"label", "→ c#11e#10g#11"}, {"paddingLeft", true}},
      json{{"position", position(1, 8)}, {"label", "→ c4_e1,1,26"}, {"paddingLeft", true}},
  });
  EXPECT_EQ(reply["result"], expected);
  reply = lsp.request("textDocument/inlayHint",
                      json{{"textDocument", document(kUri)}, {"range", range(1, 0, 1, 8)}});
  EXPECT_EQ(reply["result"], json::array({expected[2]}));
}

TEST(CodeAction, ReplacesAConstructWithItsExpansion) {
  LspSession lsp;
  lsp.initialize();
  lsp.open(kUri, kSong);
  // An empty range, as from a caret without a selection, is enough to choose the construct around
  // it.
  json reply =
      lsp.request("textDocument/codeAction", json{{"textDocument", document(kUri)},
                                                  {"range", range(0, 15, 0, 15)},
                                                  {"context", {{"diagnostics", json::array()}}}});
  ASSERT_EQ(reply["result"].size(), 1U) << reply.dump();
  const json& action = reply["result"][0];
  EXPECT_EQ(action["title"], "Replace with its expansion");
  EXPECT_EQ(action["kind"], "refactor.rewrite");
  // This refers into reply, as action does, so neither may be used once reply is assigned again
  // below.
  const json& edits = action["edit"]["changes"][kUri];
  EXPECT_EQ(apply_edits(kSong, edits.get<std::vector<json>>()),
            "'A {ce}4,10,5 c#11e#10g#11\n'D {ce}4\n");

  // Over the whole song, one action for each construct; all of them give
  // what the intermediate file holds.
  reply =
      lsp.request("textDocument/codeAction", json{{"textDocument", document(kUri)},
                                                  {"range", range(0, 0, 2, 0)},
                                                  {"context", {{"diagnostics", json::array()}}}});
  // The edits are gathered and applied together because their positions all refer to the unchanged
  // song. Applied one by one, the first would shift the second: {ce}4,10,5 has 10 characters and
  // its expansion 11.
  std::vector<json> all;
  for (const json& each : reply["result"]) {
    for (const json& edit : each["edit"]["changes"][kUri]) {
      all.push_back(edit);
    }
  }
  EXPECT_EQ(apply_edits(kSong, all), "'A c4_e10,5,51 c#11e#10g#11\n'D c4_e1,1,26\n");
}

// ----- Malformed and unknown messages

TEST(Malformed, AnsweredWithAnErrorOrSkippedAndTheServerGoesOn) {
  struct Case {
    const char* name;
    std::string bytes;
    json error_code;  // null: no answer is due
    json id;
  };
  // The codes are those of JSON-RPC: -32700 for text that cannot be parsed, -32600 for an invalid
  // request, -32601 for an unknown method, -32602 for bad params. Where no usable id can be taken
  // from the message, the answer bears a null id.
  const std::vector<Case> cases = {
      {"not JSON", frame("{\"jsonrpc\":"), -32700, nullptr},
      {"not UTF-8", frame("{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"\xFF\"}"), -32700, nullptr},
      {"not an object", frame("[1,2]"), -32600, nullptr},
      {"no jsonrpc", frame(R"({"id":7,"method":"shutdown"})"), -32600, 7},
      {"a method that is no string", frame(R"({"jsonrpc":"2.0","id":8,"method":42})"), -32600, 8},
      {"an id that is an object", frame(R"({"jsonrpc":"2.0","id":{},"method":"x"})"), -32600,
       nullptr},
      {"params of the wrong shape",
       frame(
           R"({"jsonrpc":"2.0","id":9,"method":"textDocument/hover","params":{"textDocument":{}}})"),
       -32602, 9},
      {"a position of the wrong type",
       frame(R"({"jsonrpc":"2.0","id":"h","method":"textDocument/hover","params":)"
             R"({"textDocument":{"uri":"x"},"position":{"line":-1,"character":"a"}}})"),
       -32602, "h"},
      {"an unknown request", frame(R"({"jsonrpc":"2.0","id":10,"method":"workspace/frobnicate"})"),
       -32601, 10},
      {"an unknown notification", frame(R"({"jsonrpc":"2.0","method":"$/frobnicate"})"), nullptr,
       nullptr},
      {"a notification with bad params",
       frame(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":3}})"),
       nullptr, nullptr},
      {"a header without Content-Length", "Content-Type: application/json\r\n\r\n", nullptr,
       nullptr},
      {"a length that is not a number", "Content-Length: twelve\r\n\r\n", nullptr, nullptr},
  };
  // One session takes all the cases in turn, so each of them also shows that the server got over
  // those before it.
  LspSession lsp;
  lsp.initialize();
  // Starts above the ids used in the cases, so that a late answer to one of them cannot pass for
  // the answer to a request sent here.
  int id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lsp.send_raw(c.bytes);
    if (!c.error_code.is_null()) {
      const json reply = lsp.next_message();
      EXPECT_EQ(reply["error"]["code"], c.error_code) << reply.dump();
      EXPECT_EQ(reply["id"], c.id) << reply.dump();
    }
    // The next request is answered, and nothing came before its answer.
    lsp.send(json{{"jsonrpc", "2.0"},
                  {"id", id},
                  {"method", "textDocument/inlayHint"},
                  {"params", {{"textDocument", document(kUri)}, {"range", range(0, 0, 1, 0)}}}});
    // An answer sent by mistake, say to the unknown notification, would be read here and fail by
    // its id.
    const json reply = lsp.next_message();
    EXPECT_EQ(reply["id"], id) << reply.dump();
    // No document is open in this session; hints for an unknown one are an empty list, not an
    // error.
    EXPECT_EQ(reply["result"], json::array()) << reply.dump();
    ++id;
  }
  EXPECT_EQ(lsp.shut_down(), 0);
  // The two faulty headers get no answer, so their trace is on standard error. It is read after
  // the exit, when the server has written what it had to say.
  EXPECT_TRUE(holds(lsp.error_text(), "no Content-Length")) << lsp.error_text();
  EXPECT_TRUE(holds(lsp.error_text(), "not a number")) << lsp.error_text();
}

// ----- Any byte stream

json hint_request(int id) {
  // Meant for sessions in which kUri was not opened, where the right answer is an empty list.
  return json{{"jsonrpc", "2.0"},
              {"id", id},
              {"method", "textDocument/inlayHint"},
              {"params", {{"textDocument", document(kUri)}, {"range", range(0, 0, 1, 0)}}}};
}

// The next `count` requests, from `first` on, are each answered in turn.
void expect_answered(LspSession& lsp, int first, int count) {
  // The whole batch is sent before the first answer is read, so the server has to take requests
  // that are already waiting and keep their order.
  for (int id = first; id < first + count; ++id) {
    lsp.send(hint_request(id));
  }
  for (int id = first; id < first + count; ++id) {
    const json reply = lsp.next_message();
    // A failure here leaves this helper, not the test that called it.
    ASSERT_EQ(reply["id"], id) << reply.dump();
    EXPECT_EQ(reply["result"], json::array()) << reply.dump();
  }
}

// Counts line feeds, so a last line without one would not be counted.
size_t lines_of(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(AnyStream, AMessageNestedDeepNeitherEndsTheServerNorGoesUnanswered) {
  // A reader that called itself for each level would be 100000 calls deep here.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  struct Case {
    const char* name;
    std::string body;
    bool answered;  // with an error for its id
  };
  // An answer is due just where the id can be used. In the first case the id is itself what is too
  // deep, and the third is a response, which is not to be answered.
  const std::vector<Case> cases = {
      {"in the id", R"({"jsonrpc":"2.0","id":)" + deep + R"(,"method":"textDocument/hover"})",
       false},
      {"in the params",
       R"({"jsonrpc":"2.0","id":"deep","method":"textDocument/hover","params":)" + deep + "}",
       true},
      {"in a result", R"({"jsonrpc":"2.0","id":1,"result":)" + deep + "}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh server for each case, so that the lines counted on standard error belong to this
    // case alone.
    LspSession lsp;
    lsp.initialize();
    lsp.send_raw(frame(c.body));
    if (c.answered) {
      const json reply = lsp.next_message();
      EXPECT_EQ(reply["id"], "deep") << reply.dump();
      EXPECT_EQ(reply["error"]["code"], -32600) << reply.dump();
    }
    expect_answered(lsp, 100, 3);
    EXPECT_EQ(lsp.shut_down(), 0);
    // The trouble is reported in one place: to the client if it could be answered, otherwise as a
    // single line on standard error.
    EXPECT_EQ(lines_of(lsp.error_text()), c.answered ? 0U : 1U) << lsp.error_text();
  }
}

TEST(AnyStream, AfterABadHeaderTheServerFindsTheNextOneAndAnswersTwentyRequests) {
  // The body is a valid shutdown request on purpose. If the server took it for a message, an
  // answer with the id 99 would come first and the hint requests after it would be refused.
  const std::string body = R"({"jsonrpc":"2.0","id":99,"method":"shutdown"})";
  // 18446744073709551617 is 2^64 + 1, which would wrap round to 1 in 64 bits. 1000000000000 is a
  // proper number, but far more than is sent, so a server waiting for that many bytes would not
  // answer the requests below.
  const std::vector<std::string> headers = {
      "Content-Type: application/vscode-jsonrpc; charset=utf-8",
      "Content-Length: -1",
      "Content-Length: 1e3",
      "Content-Length: 18446744073709551617",
      "Content-Length: 1000000000000",
  };
  for (const std::string& header : headers) {
    SCOPED_TRACE(header);
    LspSession lsp;
    lsp.initialize();
    lsp.send_raw(header + "\r\n\r\n" + body);
    expect_answered(lsp, 1, 20);
    EXPECT_EQ(lsp.shut_down(), 0);
    // One line for the whole skipped stretch, header and body together, not one for each piece
    // passed over.
    EXPECT_EQ(lines_of(lsp.error_text()), 1U) << lsp.error_text();
    EXPECT_TRUE(holds(lsp.error_text(), "vodiv-lsp: message skipped: ")) << lsp.error_text();
  }
}

TEST(AnyStream, ABodyAboveTheMaximumIsPassedOverWithoutBeingHeld) {
  // The largest body taken is 256 MiB; this one is a byte more.
  constexpr size_t kBody = (size_t{256} << 20) + 1;
  LspSession lsp;
  lsp.initialize();
  lsp.send_raw("Content-Length: " + std::to_string(kBody) + "\r\n\r\n");
  // Spaces, sent 1 MiB at a time so that the test does not hold the whole body either. They
  // contain nothing that looks like a header.
  const std::string piece(size_t{1} << 20, ' ');
  for (size_t sent = 0; sent < kBody; sent += piece.size()) {
    // 256 full pieces, then a last one of a single byte. Sending more than kBody would put stray
    // bytes before the next header.
    lsp.send_raw(piece.substr(0, std::min(piece.size(), kBody - sent)));
  }
  // Must come before the measurement: the answer proves that the server has read past the end of
  // the body.
  expect_answered(lsp, 1, 1);
  const long resident = lsp.child().resident_kilobytes();
  // 64 MiB is a quarter of the body, so a server that had kept it would be far above this.
  EXPECT_LT(resident, 64 * 1024) << "kB resident after the body was passed over";
  EXPECT_EQ(lsp.shut_down(), 0);
  EXPECT_TRUE(holds(lsp.error_text(), "larger than the server takes")) << lsp.error_text();
}

TEST(AnyStream, AnInputCutOffInsideAMessageEndsTheServerWithOneAndOneLine) {
  // The input ends once inside the body and once inside the header, before the blank line; both
  // must give the same message.
  for (const std::string& cut : {std::string("Content-Length: 50\r\n\r\n{\"jsonrpc\""),
                                 std::string("Content-Length: 50\r\n")}) {
    SCOPED_TRACE(cut);
    LspSession lsp;
    lsp.initialize();
    lsp.send_raw(cut);
    lsp.child().close_input();
    EXPECT_EQ(lsp.child().wait_exit(kWait), 1);
    // The whole text is compared, so a second line, or one that quotes the broken input, fails
    // too.
    EXPECT_EQ(lsp.error_text(), "vodiv-lsp: message skipped: the input ended inside it\n");
  }
}

TEST(AnyStream, AMessageWrittenOneByteAtATimeIsReadWhole) {
  LspSession lsp;
  lsp.initialize();
  const std::string bytes = frame(hint_request(7).dump());
  // Header, blank line and body arrive in fragments, so the server cannot count on a read ending
  // where a part of the message ends.
  for (const char byte : bytes) {
    lsp.send_raw(std::string(1, byte));
  }
  const json reply = lsp.next_message();
  EXPECT_EQ(reply["id"], 7) << reply.dump();
  EXPECT_EQ(lsp.shut_down(), 0);
}

TEST(AnyStream, AnOutputThatCannotBeWrittenEndsTheServerWithExitCodeOneAndOneLine) {
  struct Case {
    const char* redirection;
    const char* error;
  };
  // Writing to /dev/full fails with ENOSPC, and >&- starts the server with its standard output
  // closed, which gives EBADF.
  const std::vector<Case> cases = {
      {">/dev/full", "No space left on device"},
      {">&-", "Bad file descriptor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.redirection);
    // The shell sets up the redirection and runs the server, which it gets as $0. Through exec the
    // server takes the shell's place, so the exit code seen below is its own.
    LspSession lsp({"LC_ALL=C"}, {},
                   {"/bin/sh", "-c", std::string("exec \"$0\" ") + c.redirection});
    // Sent by hand, since lsp.initialize() returns the reply and here none can arrive.
    lsp.send(
        json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", json::object()}});
    EXPECT_EQ(lsp.child().wait_exit(kWait), 1);
    // The reason is the system's own error text, which LC_ALL=C keeps in English.
    EXPECT_EQ(lsp.error_text(),
              std::string("vodiv-lsp: cannot write to standard output: ") + c.error + "\n");
  }
}

TEST(AnyStream, WantOfMemoryEndsTheServerWithAMessage) {
  // Both conditions are checked before the session starts, as the server could not run under the
  // limit at all in either case.
  if (kUnderAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under a limit of address space";
  }
  if (access("/usr/bin/prlimit", X_OK) != 0) {
    GTEST_SKIP() << "prlimit (util-linux) is not installed";
  }
  // 64 MiB of address space cannot hold a document of 48 MiB.
  LspSession lsp({"LC_ALL=C"}, {}, {"/usr/bin/prlimit", "--as=67108864"});
  lsp.initialize();
  // 48 MiB is below the 256 MiB a body may have, so the message is not passed over for its size
  // and the server does try to hold it.
  const std::string text(size_t{48} << 20, 'c');
  lsp.child().write_all(
      frame(json{{"jsonrpc", "2.0"},
                 {"method", "textDocument/didOpen"},
                 {"params",
                  {{"textDocument",
                    {{"uri", kUri}, {"languageId", "vodiv"}, {"version", 1}, {"text", text}}}}}}
                .dump()),
      kWait);
  // Running out of memory must be an orderly end with exit code 1 and one line, not a death by
  // signal.
  EXPECT_EQ(lsp.child().wait_exit(kWait), 1);
  EXPECT_EQ(lsp.error_text(), "vodiv-lsp: out of memory\n");
}

// ----- Memory over many edits

// A leak grows with the number of changes, so the test counts changes, not
// seconds, and few of them: after a warm-up of 200, 600 more may add at most
// 256 kB, which a leak of half a kilobyte per change fails. Each version is
// 12 kB of text, so losing a copy of it, or of its lines or diagnostics,
// fails by far. The resident size is flat from the first hundred changes on.
TEST(Memory, StaysFlatOverSixHundredChanges) {
  // A song of a few hundred lines; every other version has an error.
  std::string good;
  // Each line has three constructs, so a version has 600 to expand, besides the Japanese comment
  // to convert.
  for (int line = 0; line < 200; ++line) {
    good += "'A l8 ;コメント; {ce}4,10,5 {ceg}4 {c>c}2,16,2 cdef\n";
  }
  std::string bad = good;
  // rfind picks the construct in the last line, so a bad version has exactly one error and the
  // lines before it still expand.
  bad.replace(bad.rfind("{ce}4,10,5"), 10, "{ce}4,300");

  // Under AddressSanitizer freed blocks are held back for a while, which
  // would look like growth; its own leak check covers that build.
  LspSession lsp({"LC_ALL=C", "ASAN_OPTIONS=quarantine_size_mb=0"});
  lsp.initialize();
  lsp.open(kUri, good);
  lsp.notification("textDocument/publishDiagnostics");
  // Sends the versions from `from` up to but not including `to`, even ones good and odd ones bad.
  // Reading the diagnostics of each before sending the next means that the server has worked
  // through the last change when the memory is measured.
  const auto send_changes = [&](int from, int to) {
    for (int version = from; version < to; ++version) {
      lsp.change(kUri, version % 2 == 0 ? good : bad, version);
      const json params = lsp.notification("textDocument/publishDiagnostics");
      // A failure ends this lambda only; the test itself goes on to the measurements.
      ASSERT_EQ(params["version"], version) << "waiting for the diagnostics of change " << version;
      ASSERT_EQ(params["diagnostics"].size(), version % 2 == 0 ? 0U : 1U);
    }
  };
  constexpr int kWarmUp = 200;
  constexpr int kMeasured = 600;
  // The document was opened as version 1, so the changes start at 2: 2 to 201 for the warm-up,
  // then 202 to 801 measured.
  send_changes(2, 2 + kWarmUp);
  const long warmed = lsp.child().resident_kilobytes();
  send_changes(2 + kWarmUp, 2 + kWarmUp + kMeasured);
  const long last = lsp.child().resident_kilobytes();
  RecordProperty("rss_after_warm_up_kb", std::to_string(warmed));
  RecordProperty("rss_after_measured_kb", std::to_string(last));
  std::printf("resident memory: %ld kB after %d changes, %ld kB after %d more\n", warmed, kWarmUp,
              last, kMeasured);
  // If both readings were 0 the growth check below would pass without having measured anything.
  ASSERT_GT(warmed, 0);
  EXPECT_LT(last - warmed, 256) << "grew from " << warmed << " kB to " << last << " kB";
  // The hints are still those of the last version.
  const json reply = lsp.request("textDocument/inlayHint", json{{"textDocument", document(kUri)},
                                                                {"range", range(0, 0, 0, 60)}});
  EXPECT_EQ(reply["result"].size(), 3U);
  EXPECT_EQ(lsp.shut_down(), 0);
}

}  // namespace
}  // namespace vodiv::testing
