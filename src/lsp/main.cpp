/*
 * Starts the language server. Arguments are read in order; a help, version or error text ends the
 * run, otherwise the server is set up and its result becomes the exit code. main owns both output
 * sinks and hands them down by reference.
 */
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <system_error>

#include "check/options.h"
#include "host/console.h"
#include "host/standard_input.h"
#include "lsp/features/lsp_messages.h"
#include "lsp/session/server.h"
#include "lsp/transport/transport.h"
#include "lsp/transport/transport_messages.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kFailure = 1;

// Help and version text, with a failure to write them said as the server says it.
int print(const std::string& text, vodiv::ConsoleSink& standard_output,
          vodiv::ConsoleSink& standard_error) {
  // errno is cleared before each step so that an old value is not blamed, and the first step's
  // value is saved before the second clearing. A write that succeeds can still be followed by a
  // failure in finish.
  errno = 0;
  const bool written = standard_output.write(text);
  const int error = errno;
  errno = 0;
  if (written && standard_output.finish()) {
    return 0;
  }
  // A failed step may leave errno at 0; the general wording then takes the place of a system
  // message.
  const int fault = written ? errno : error;
  standard_error.write(vodiv::write_failed_text(fault != 0 ? std::generic_category().message(fault)
                                                           : "it took no more bytes"));
  return kFailure;
}

int run(int argc, char** argv, vodiv::ConsoleSink& standard_output,
        vodiv::ConsoleSink& standard_error) {
  // The first deciding argument wins: "--help --bad" prints the help, while "--bad --help" gives
  // 2. No argument at all serves just as --stdio does.
  for (int idx = 1; idx < argc; ++idx) {
    const std::string_view argument = argv[idx];
    if (argument == "--help" || argument == "--version") {
      return print(argument == "--help" ? std::string(vodiv::lsp_usage_text())
                                        : vodiv::lsp_version_text(VODIV_VERSION),
                   standard_output, standard_error);
    }
    if (argument != "--stdio") {
      standard_error.write(vodiv::lsp_unknown_argument_text(argument));
      return kUsageError;
    }
  }
  // getenv gives null for a variable that is not set, so language_from_locale has to accept null.
  vodiv::LanguageServer server(
      vodiv::language_from_locale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                  std::getenv("LANG")),
      VODIV_VERSION);
  const std::unique_ptr<vodiv::ByteSource> input = vodiv::open_standard_input();
  return vodiv::serve(server, vodiv::ServerStreams{*input, standard_output, standard_error});
}

}  // namespace

int main(int argc, char** argv) {
  // Both sinks stand outside the try block so that the handler can still write to standard_error.
  vodiv::ConsoleSink standard_output(vodiv::ConsoleSink::STANDARD_OUTPUT);
  vodiv::ConsoleSink standard_error(vodiv::ConsoleSink::STANDARD_ERROR);
  try {
    return run(argc, argv, standard_output, standard_error);
  } catch (const std::bad_alloc&) {
    standard_error.write(vodiv::lsp_out_of_memory_text());
    return kFailure;
  }
}
