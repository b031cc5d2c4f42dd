#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <fcntl.h>
#include <io.h>
#include <windows.h>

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

  bool ready() override {
    const HANDLE input = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdin)));
    switch (GetFileType(input)) {
      case FILE_TYPE_DISK:
        return true;
      case FILE_TYPE_PIPE: {
        DWORD waiting = 0;
        if (PeekNamedPipe(input, nullptr, 0, nullptr, &waiting, nullptr) == 0) {
          // A pipe whose writer has gone reads its end at once. One that
          // cannot be looked into (wine's view of a POSIX pipe) says false,
          // and nothing is read ahead.
          return GetLastError() == ERROR_BROKEN_PIPE;
        }
        return waiting > 0;
      }
      default:
        return false;  // a console, where only a read can tell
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
