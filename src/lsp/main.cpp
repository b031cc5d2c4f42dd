#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check/options.h"
#include "host/console.h"
#include "host/standard_input.h"
#include "lsp/framing.h"
#include "lsp/lsp_messages.h"
#include "lsp/server.h"

namespace {

constexpr int kUsageError = 2;

int serve(vodiv::ByteSource& input, vodiv::ByteSink& out, vodiv::ByteSink& err) {
  vodiv::LanguageServer server(
      vodiv::language_from_locale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                  std::getenv("LANG")),
      VODIV_VERSION);
  vodiv::MessageReader reader(input);
  std::string body;
  std::vector<std::string> replies;
  for (;;) {
    switch (reader.next(body)) {
      case vodiv::MessageReader::Status::MESSAGE:
        replies.clear();
        server.handle(body, replies);
        for (const std::string& reply : replies) {
          // Each message in one write, so that no two are ever interleaved.
          out.write(vodiv::frame_message(reply));
        }
        if (server.exit_requested()) {
          return server.exit_status();
        }
        break;
      case vodiv::MessageReader::Status::SKIPPED:
        err.write(vodiv::skipped_message_text(reader.reason()));
        break;
      case vodiv::MessageReader::Status::CUT_OFF:
        err.write(vodiv::skipped_message_text(reader.reason()));
        return server.exit_status();
      case vodiv::MessageReader::Status::END:
        return server.exit_status();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  vodiv::ConsoleSink standard_output(vodiv::ConsoleSink::STANDARD_OUTPUT);
  vodiv::ConsoleSink standard_error(vodiv::ConsoleSink::STANDARD_ERROR);
  for (int idx = 1; idx < argc; ++idx) {
    const std::string_view argument = argv[idx];
    if (argument == "--help") {
      standard_output.write(vodiv::lsp_usage_text());
      return 0;
    }
    if (argument == "--version") {
      standard_output.write(vodiv::lsp_version_text(VODIV_VERSION));
      return 0;
    }
    if (argument != "--stdio") {
      standard_error.write(vodiv::lsp_unknown_argument_text(argument));
      return kUsageError;
    }
  }
  const std::unique_ptr<vodiv::ByteSource> input = vodiv::open_standard_input();
  return serve(*input, standard_output, standard_error);
}
