// The real vodiv-lsp under changes that come faster than it checks them.
// Each conversation is written whole before the server starts, to a file or
// to a pipe that the server finds full, so what the server can read ahead is
// the same on every run and on any machine.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "lsp_session.h"

namespace vodiv::testing {
namespace {

const std::string kUri = "file:///songs/song.upi";
const std::string kOtherUri = "file:///songs/other.upi";

// Version k of the song: k notes, then a construct; the broken form's
// delay of 300 starts at character 9 + 2k. Comment lines after it make each
// change larger than what the server reads at once, so that it reads ahead
// from its input, not only from what it holds.
std::string song(int k, bool broken) {
  std::string text = "'A";
  for (int note = 0; note < k; ++note) {
    text += " c";
  }
  text += broken ? " {ce}4,300\n" : " {ce}4\n";
  for (int line = 0; line < 300; ++line) {
    text += "; a comment line that only fills the song out\n";
  }
  return text;
}

std::string message(const json& value) {
  return frame(value.dump());
}

std::string notice(const std::string& method, const json& params) {
  return message(json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

std::string request(int id, const std::string& method, const json& params) {
  return message(json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
}

std::string start(const std::string& uri) {
  return request(0, "initialize", json{{"capabilities", json::object()}}) +
         notice("initialized", json::object()) +
         notice("textDocument/didOpen", json{{"textDocument",
                                              {{"uri", uri},
                                               {"languageId", "vodiv"},
                                               {"version", 1},
                                               {"text", song(1, false)}}}});
}

std::string change(const std::string& uri, int version, bool broken = false) {
  return notice("textDocument/didChange",
                json{{"textDocument", {{"uri", uri}, {"version", version}}},
                     {"contentChanges", json::array({json{{"text", song(version, broken)}}})}});
}

std::string hints(int id, const std::string& uri) {
  return request(id, "textDocument/inlayHint",
                 json{{"textDocument", document(uri)}, {"range", range(0, 0, 1, 0)}});
}

const std::string kEnd = request(99, "shutdown", json::object()) + notice("exit", json::object());

// Where the conversation waits for the server: a file, or a pipe filled
// and closed before the server starts.
enum class Feed { FILE, PIPE };

// The server's messages for a conversation written whole beforehand, up to
// the answer to the shutdown.
std::vector<json> converse(const std::string& conversation, Feed feed) {
  // One file for each test process: ctest runs tests side by side.
  const std::string path =
      ::testing::TempDir() + "vodiv-typing-" + std::to_string(getpid()) + ".bin";
  std::string redirection;
  int read_end = -1;
  if (feed == Feed::FILE) {
    std::ofstream(path, std::ios::binary) << conversation;
    redirection = "<'" + path + "'";
  } else {
    int ends[2];
    EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
    // 1 MiB, the most an unprivileged process may ask for on Linux by default.
    fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
    EXPECT_LE(conversation.size(), static_cast<size_t>(fcntl(ends[1], F_GETPIPE_SZ)))
        << "the conversation does not fit in the pipe";
    EXPECT_EQ(write(ends[1], conversation.data(), conversation.size()),
              static_cast<ssize_t>(conversation.size()));
    close(ends[1]);
    fcntl(ends[0], F_SETFD, 0);  // the server's shell opens it anew as its input
    read_end = ends[0];
    redirection = "</dev/fd/" + std::to_string(read_end);
  }
  LspSession lsp({"LC_ALL=C"}, {}, {"/bin/sh", "-c", "exec \"$0\" " + redirection});
  if (read_end >= 0) {
    close(read_end);
  }
  std::vector<json> messages;
  for (;;) {
    const json reply = lsp.next_message();
    if (reply.is_null()) {
      ADD_FAILURE() << "the server ended or waited a minute before answering the shutdown";
      break;
    }
    messages.push_back(reply);
    if (reply.value("id", json()) == 99) {
      break;
    }
  }
  EXPECT_EQ(lsp.child().wait_exit(kWait), 0);
  EXPECT_EQ(lsp.error_text(), "");
  std::remove(path.c_str());
  return messages;
}

bool is_publish(const json& message) {
  return message.value("method", "") == "textDocument/publishDiagnostics";
}

TEST(FastTyping, ABurstOfFiftyChangesEndsInOnePublishOfTheNewest) {
  std::string conversation = start(kUri);
  for (int version = 2; version <= 51; ++version) {
    conversation += change(kUri, version, version % 2 == 1);
  }
  conversation += kEnd;
  for (const Feed feed : {Feed::FILE, Feed::PIPE}) {
    SCOPED_TRACE(feed == Feed::FILE ? "from a file" : "from a pipe");
    std::vector<json> publishes;
    for (const json& reply : converse(conversation, feed)) {
      if (is_publish(reply)) {
        publishes.push_back(reply["params"]);
      }
    }
    EXPECT_EQ(publishes.size(), 2U);
    if (publishes.size() != 2) {
      continue;
    }
    EXPECT_EQ(publishes[0]["version"], 1);
    EXPECT_EQ(publishes[0]["diagnostics"], json::array());
    EXPECT_EQ(publishes[1]["version"], 51);
    EXPECT_EQ(publishes[1]["diagnostics"].size(), 1U);
    EXPECT_EQ(publishes[1]["diagnostics"][0]["range"], range(0, 9 + 2 * 51, 0, 12 + 2 * 51));
  }
}

// What a message is, in short: "v3" for a publish of version 3, "#7 v3"
// for an answer whose hint stands where version 3 has its construct.
std::string summary(const json& message) {
  if (is_publish(message)) {
    // Appended, not added: GCC 12 warns falsely on a literal + a string.
    return std::string("v").append(message["params"]["version"].dump());
  }
  std::string text = std::string("#").append(message["id"].dump());
  const json& result = message.value("result", json());
  if (result.is_array() && result.size() == 1) {
    // "'A", k times " c", " {ce}4": the hint stands at 8 + 2k.
    text += " v" + std::to_string((result[0]["position"]["character"].get<int>() - 8) / 2);
  }
  return text;
}

TEST(FastTyping, ARequestIsAnsweredAgainstTheVersionItCameAfter) {
  const std::string conversation = start(kUri) + change(kUri, 2) + change(kUri, 3) +
                                   hints(10, kUri) + change(kUri, 4) + change(kUri, 5) +
                                   hints(11, kUri) + hints(12, kUri) + change(kUri, 6) + kEnd;
  std::vector<std::string> summaries;
  for (const json& reply : converse(conversation, Feed::FILE)) {
    summaries.push_back(summary(reply));
  }
  EXPECT_EQ(summaries, (std::vector<std::string>{"#0", "v1", "v3", "#10 v3", "v5", "#11 v5",
                                                 "#12 v5", "v6", "#99"}));
}

TEST(FastTyping, PublishedVersionsOnlyRiseAndEachDocumentEndsAtItsNewest) {
  // Two documents typed in at once, with requests on one of them now and then.
  std::string conversation = start(kUri);
  conversation += notice("textDocument/didOpen", json{{"textDocument",
                                                       {{"uri", kOtherUri},
                                                        {"languageId", "vodiv"},
                                                        {"version", 1},
                                                        {"text", song(1, false)}}}});
  std::map<int, int> asked_after;  // request id: the version of kUri it follows
  int id = 100;
  for (int version = 2; version <= 60; ++version) {
    conversation += change(kUri, version, version % 7 == 3);
    if (version % 5 == 0) {
      conversation += change(kOtherUri, version);
    }
    if (version % 7 == 0) {
      conversation += hints(id, kUri);
      asked_after[id++] = version;
    }
  }
  conversation += kEnd;
  std::map<std::string, int> last;  // uri: the version published last
  size_t publishes = 0;
  for (const json& reply : converse(conversation, Feed::FILE)) {
    if (is_publish(reply)) {
      const std::string uri = reply["params"]["uri"];
      const int version = reply["params"]["version"];
      EXPECT_GT(version, last[uri]) << uri;
      last[uri] = version;
      ++publishes;
    } else if (asked_after.count(reply["id"]) != 0) {
      EXPECT_EQ(summary(reply), std::string("#")
                                    .append(reply["id"].dump())
                                    .append(" v")
                                    .append(std::to_string(asked_after[reply["id"]])));
    }
  }
  EXPECT_EQ(last[kUri], 60);
  EXPECT_EQ(last[kOtherUri], 60);
  // Without the read-ahead every one of the 2 + 59 + 11 versions would be published.
  EXPECT_LT(publishes, 72U);
}

}  // namespace
}  // namespace vodiv::testing
