/*
 * Reads the descriptor directly with no buffer in between, so what ready() learns from poll holds
 * for the next read().
 */
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "host/standard_input.h"

namespace vodiv {

namespace {

class StandardInput final : public ByteSource {
 public:
  ReadResult read(char* data, size_t size) override {
    for (;;) {
      const ssize_t count = ::read(STDIN_FILENO, data, size);
      if (count >= 0) {
        return ReadResult{static_cast<size_t>(count), false};
      }
      if (errno != EINTR) {
        return ReadResult{0, true};
      }
    }
  }

  // A look that does not wait: a timeout of 0.
  bool ready() override {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    int found = 0;
    do {
      found = ::poll(&input, 1, 0);
    } while (found < 0 && errno == EINTR);
    // When the writer has gone, POLLHUP may come without POLLIN; it counts as ready because a read
    // then returns the end at once.
    return found > 0 && (input.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  }
};

}  // namespace

std::unique_ptr<ByteSource> open_standard_input() {
  return std::make_unique<StandardInput>();
}

}  // namespace vodiv
