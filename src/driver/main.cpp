/*
 * Prepares the standard streams and one console for each, then returns the low 8 bits of what
 * run_driver gives.
 */
#include <cstdio>
#include <new>
#include <string_view>
#include <vector>

#include "diag/messages.h"
#include "driver/driver.h"
#include "host/console.h"

int main(int argc, char** argv) {
  vodiv::open_missing_standard_streams();
  try {
    // With argc 0 there is no program name to skip, and the list is empty.
    std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const vodiv::Charset charset = vodiv::console_charset();
    vodiv::ConsoleSink standard_output(vodiv::ConsoleSink::STANDARD_OUTPUT);
    vodiv::ConsoleSink standard_error(vodiv::ConsoleSink::STANDARD_ERROR);
    const vodiv::Console out{&standard_output, charset};
    const vodiv::Console err{&standard_error, charset};
    return vodiv::run_driver(arguments, out, err) & 0xFF;
  } catch (const std::bad_alloc&) {
    const std::string_view text = vodiv::out_of_memory_text();
    // Goes straight to stderr, because the sinks are gone once the try block is left.
    std::fwrite(text.data(), 1, text.size(), stderr);
    return 1;
  }
}
