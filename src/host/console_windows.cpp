#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "host/console.h"
#include "host/signals.h"

namespace vodiv {

namespace {

constexpr UINT kUtf8CodePage = 65001;

}  // namespace

Charset console_charset() {
  // Called once at the start: from here on the CRT must not turn "\n" into
  // "\r\n", so the console gets the same bytes as on other systems.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return GetConsoleOutputCP() == kUtf8CodePage ? Charset::UTF8 : Charset::SHIFT_JIS;
}

void open_missing_standard_streams() {
  // Files here are reached through handles of their own, never through the
  // numbers of the standard streams, so a missing stream cannot be taken.
}

bool ConsoleSink::write(std::string_view bytes) {
  if (interrupted()) {
    return true;
  }
  std::FILE* stream = stream_ == STANDARD_OUTPUT ? stdout : stderr;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
  return std::fflush(stream) == 0 && written;
}

bool ConsoleSink::finish() {
  return stream_ != STANDARD_OUTPUT || std::fclose(stdout) == 0;
}

}  // namespace vodiv
