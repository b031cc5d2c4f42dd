#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>
#include <vector>

#include "check/options.h"
#include "check/run_check.h"
#include "diag/messages.h"
#include "host/console.h"

int main(int argc, char** argv) {
  try {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const vodiv::MessageLanguage language = vodiv::language_from_locale(
        std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    vodiv::ConsoleSink standard_output(vodiv::ConsoleSink::STANDARD_OUTPUT);
    vodiv::ConsoleSink standard_error(vodiv::ConsoleSink::STANDARD_ERROR);
    return vodiv::run_check(arguments, language, VODIV_VERSION, standard_output, standard_error);
  } catch (const std::bad_alloc&) {
    const std::string_view text = vodiv::out_of_memory_text();
    std::fwrite(text.data(), 1, text.size(), stderr);
    return 2;
  }
}
