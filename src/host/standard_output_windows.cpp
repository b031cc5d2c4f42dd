#include <cerrno>
#include <cstdio>

#include "host/standard_output.h"

namespace vodiv {

// The stream is the C runtime's, as for the console sinks; a
// missing standard output has no descriptor there.
StandardOutput::StandardOutput() {
  closed_ = _fileno(stdout) < 0;
}

bool StandardOutput::write(std::string_view bytes) {
  if (bytes.empty() || error_ != 0) {
    return error_ == 0;
  }
  if (closed_) {
    error_ = EBADF;
    return false;
  }
  errno = 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  if (!written || std::fflush(stdout) != 0) {
    error_ = errno != 0 ? errno : ENOSPC;
    return false;
  }
  return true;
}

bool StandardOutput::finish() {
  if (closed_) {
    return error_ == 0;
  }
  closed_ = true;
  errno = 0;
  if (std::fclose(stdout) != 0 && error_ == 0) {
    error_ = errno != 0 ? errno : EIO;
  }
  return error_ == 0;
}

}  // namespace vodiv
