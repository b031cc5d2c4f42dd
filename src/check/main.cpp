#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "check/options.h"
#include "check/run_check.h"
#include "diag/messages.h"
#include "host/console.h"
#include "host/standard_output.h"

namespace {

int out_of_memory() {
  const std::string_view text = vodiv::out_of_memory_text();
  std::fwrite(text.data(), 1, text.size(), stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Looked at before anything is opened, so that a closed standard output
  // is told apart from the file that would take its number.
  vodiv::StandardOutput standard_output;
  vodiv::open_missing_standard_streams();
  try {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const vodiv::MessageLanguage language = vodiv::language_from_locale(
        std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    vodiv::ConsoleSink standard_error(vodiv::ConsoleSink::STANDARD_ERROR);
    return vodiv::run_check(arguments, language, VODIV_VERSION, standard_output, standard_error);
  } catch (const std::bad_alloc&) {
    return out_of_memory();
  } catch (const std::length_error&) {
    return out_of_memory();  // a size beyond what can be had at all
  }
}
