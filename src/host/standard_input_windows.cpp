#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>

#include "host/standard_input.h"

namespace vodiv {

namespace {

class StandardInput final : public ByteSource {
 public:
  ReadResult read(char* data, size_t size) override {
    const unsigned int wanted = size > 65536 ? 65536U : static_cast<unsigned int>(size);
    for (;;) {
      const int count = _read(_fileno(stdin), data, wanted);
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
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  return std::make_unique<StandardInput>();
}

}  // namespace vodiv
