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
};

}  // namespace

std::unique_ptr<ByteSource> open_standard_input() {
  return std::make_unique<StandardInput>();
}

}  // namespace vodiv
