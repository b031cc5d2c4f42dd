#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>

#include "host/console.h"
#include "host/descriptor_posix.h"
#include "host/signals.h"

namespace vodiv {

Charset console_charset() {
  // Only the character type is taken from the environment; nothing else
  // about the output may depend on the locale.
  if (std::setlocale(LC_CTYPE, "") == nullptr) {
    return Charset::SHIFT_JIS;
  }
  std::string_view codeset = nl_langinfo(CODESET);
  return codeset == "UTF-8" || codeset == "utf-8" || codeset == "UTF8" || codeset == "utf8"
             ? Charset::UTF8
             : Charset::SHIFT_JIS;
}

void open_missing_standard_streams() {
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) {
      continue;
    }
    // The lowest free number, which is this one: those below are open by now.
    const int null_device = open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null_device >= 0 && null_device != descriptor) {
      dup2(null_device, descriptor);
      close(null_device);
    }
  }
}

bool ConsoleSink::write(std::string_view bytes) {
  if (interrupted()) {
    return true;
  }
  const int descriptor = stream_ == STANDARD_OUTPUT ? STDOUT_FILENO : STDERR_FILENO;
  return write_all(descriptor, bytes, false);
}

bool ConsoleSink::finish() {
  // Linux lets go of the descriptor even when close fails, so it is never retried.
  return stream_ != STANDARD_OUTPUT || close(STDOUT_FILENO) == 0;
}

}  // namespace vodiv
