// Feeds arbitrary bytes to vodiv-lsp's standard input as the server reads
// it (the framing, then each message's decoding and handling), and checks
// what must hold for every input:
//   - the server returns 0 or 1;
//   - what it writes is a row of framed messages, each a JSON object;
//   - each line on its error stream is one of its own;
//   - the same bytes handed over one at a time give the same output (the
//     input is all there from the start, so the server reads ahead alike).
// The first byte, when odd, puts an initialize before the rest, so that the
// methods after it are reached.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "host/byte_io.h"
#include "lsp/session/server.h"
#include "lsp/transport/framing.h"
#include "lsp/transport/transport.h"

namespace {

class TextSource final : public vodiv::ByteSource {
 public:
  TextSource(std::string_view text, size_t step) : text_(text), step_(step) {}
  vodiv::ReadResult read(char* data, size_t size) override {
    const size_t count = std::min({size, step_, text_.size() - pos_});
    std::memcpy(data, text_.data() + pos_, count);
    pos_ += count;
    return vodiv::ReadResult{count, false};
  }
  // Everything has come: the server reads ahead past every change.
  bool ready() override { return true; }

 private:
  std::string_view text_;
  size_t step_;
  size_t pos_ = 0;
};

class TextSink final : public vodiv::ByteSink {
 public:
  bool write(std::string_view bytes) override {
    text += bytes;
    return true;
  }
  bool finish() override { return true; }
  std::string text;
};

struct Served {
  int status = 0;
  std::string output;
  std::string error;
};

Served serve_text(std::string_view input, size_t step) {
  vodiv::LanguageServer server(vodiv::MessageLanguage::ENGLISH, "0");
  TextSource source(input, step);
  TextSink output;
  TextSink error;
  Served served;
  served.status = vodiv::serve(server, vodiv::ServerStreams{source, output, error});
  served.output = std::move(output.text);
  served.error = std::move(error.text);
  return served;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

void check(const Served& served) {
  if (served.status != 0 && served.status != 1) {
    fail("the exit status is neither 0 nor 1");
  }
  TextSource replies(served.output, SIZE_MAX);
  vodiv::MessageReader reader(replies, SIZE_MAX);
  std::string body;
  vodiv::MessageReader::Status status;
  while ((status = reader.next(body)) == vodiv::MessageReader::Status::MESSAGE) {
    const nlohmann::json message = nlohmann::json::parse(body, nullptr, false);
    if (message.is_discarded() || !message.is_object()) {
      fail("a message written is no JSON object");
    }
  }
  if (status != vodiv::MessageReader::Status::END) {
    fail("the output is not a row of framed messages");
  }
  for (size_t start = 0; start < served.error.size();) {
    const size_t end = served.error.find('\n', start);
    if (end == std::string::npos || served.error.compare(start, 11, "vodiv-lsp: ") != 0) {
      fail("a line on the error stream is not the server's");
    }
    start = end + 1;
  }
}

constexpr std::string_view kInitialize =
    "Content-Length: 58\r\n\r\n"
    R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{}})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  std::string input;
  if ((data[0] & 1) != 0) {
    input = kInitialize;
  }
  input.append(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Served whole = serve_text(input, 1 << 16);
  check(whole);
  const Served trickled = serve_text(input, 1);
  if (trickled.status != whole.status || trickled.output != whole.output ||
      trickled.error != whole.error) {
    fail("a byte at a time gives another result");
  }
  return 0;
}
