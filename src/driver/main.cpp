#include <cstdio>
#include <new>
#include <string_view>
#include <vector>

#include "diag/messages.h"
#include "driver/driver.h"
#include "host/system.h"

int main(int argc, char** argv) {
  try {
    std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const vodiv::Charset charset = vodiv::console_charset();
    const vodiv::Console out{stdout, charset};
    const vodiv::Console err{stderr, charset};
    const int result = vodiv::run_driver(arguments, out, err);
    vodiv::flush_console();
    return result & 0xFF;
  } catch (const std::bad_alloc&) {
    const std::string_view text = vodiv::out_of_memory_text();
    std::fwrite(text.data(), 1, text.size(), stderr);
    return 1;
  }
}
