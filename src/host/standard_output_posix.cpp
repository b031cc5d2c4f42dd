/*
 * Writes go straight to the descriptor, and the first error sticks: later writes fail untried, and
 * finish() still closes but returns false.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/descriptor_posix.h"
#include "host/standard_output.h"

namespace vodiv {

StandardOutput::StandardOutput() {
  closed_ = fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF;
}

bool StandardOutput::write(std::string_view bytes) {
  if (bytes.empty() || error_ != 0) {
    return error_ == 0;
  }
  if (closed_) {
    error_ = EBADF;
    return false;
  }
  // Cleared so that a failure that sets no errno is not reported with an older call's value.
  errno = 0;
  if (!write_all(STDOUT_FILENO, bytes, false)) {
    // A write that takes nothing and says nothing is a full device.
    error_ = errno != 0 ? errno : ENOSPC;
    return false;
  }
  return true;
}

bool StandardOutput::finish() {
  if (closed_) {
    return error_ == 0;
  }
  // Set before closing, so a second finish() cannot close a number since reused.
  closed_ = true;
  if (close(STDOUT_FILENO) != 0 && error_ == 0) {
    error_ = errno;
  }
  return error_ == 0;
}

}  // namespace vodiv
