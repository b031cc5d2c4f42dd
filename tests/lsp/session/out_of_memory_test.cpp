// Memory running out inside the handling of a request or a notification
// ends the handling by std::bad_alloc, which the server's main says and
// ends with 1: no handler answers it as an internal error and goes on.
// The seam is this program's own operator new, which refuses the Nth
// allocation from the moment it is armed, and only that one, so a handler
// that caught the refusal would go on and answer.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp/session/server.h"

// The replacements below pair malloc with free themselves; g++ sees the
// free inlined where the library's new stood and would warn.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {

// Allocations left before the refused one; 0 when none is armed.
long allocations_to_refusal = 0;
bool refused = false;

}  // namespace

void* operator new(std::size_t size) {
  if (allocations_to_refusal > 0 && --allocations_to_refusal == 0) {
    refused = true;
    throw std::bad_alloc();
  }
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  return block;
}

void operator delete(void* block) noexcept {
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}

namespace vodiv {
namespace {

using nlohmann::json;

std::string message(const std::string& method, const json& params, bool request) {
  json body = {{"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
  if (request) {
    body["id"] = 9;
  }
  return body.dump();
}

// A server with a song open, made afresh for each refusal.
void open_song(LanguageServer& server) {
  Replies out;
  std::string body = message("initialize", json::object(), true);
  server.handle(body, out);
  body = message("textDocument/didOpen",
                 {{"textDocument",
                   {{"uri", "u"},
                    {"languageId", "vodiv"},
                    {"version", 1},
                    {"text", "'A l8 {ce}4,10,5 {ceg}4 c4. d\n'B {ce}4,300 c\n"}}}},
                 false);
  server.handle(body, out);
}

TEST(OutOfMemory, EveryRefusedAllocationInAHandlerEndsItsHandling) {
  const json at = {{"textDocument", {{"uri", "u"}}}, {"position", {{"line", 0}, {"character", 8}}}};
  const json change = {{"textDocument", {{"uri", "u"}, {"version", 2}}},
                       {"contentChanges", json::array({{{"text", "'A {ce}4,10,5 {c}1\n"}}})}};
  struct Case {
    std::string method;
    json params;
    bool request;
  };
  const std::vector<Case> cases = {
      {"textDocument/hover", at, true},
      {"textDocument/signatureHelp", at, true},
      {"textDocument/completion", at, true},
      {"textDocument/didChange", change, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    long refusals = 0;
    // The Nth allocation of the handling refused, for every N until one
    // past the last that the handling makes.
    for (long nth = 1;; ++nth) {
      LanguageServer server(MessageLanguage::ENGLISH, "1.0");
      open_song(server);
      std::string body = message(c.method, c.params, c.request);
      ReceivedMessage received = server.receive(body);
      Replies out;
      refused = false;
      allocations_to_refusal = nth;
      bool thrown = false;
      try {
        server.handle(received, out);
      } catch (const std::bad_alloc&) {
        thrown = true;
      }
      allocations_to_refusal = 0;
      if (!refused) {
        EXPECT_FALSE(thrown);
        break;
      }
      ++refusals;
      ASSERT_TRUE(thrown) << "allocation " << nth << " refused, and the handling went on";
    }
    EXPECT_GT(refusals, 3);
  }
}

}  // namespace
}  // namespace vodiv
