#pragma once

#include <cstdint>
#include <string_view>

#include "host/byte_io.h"

namespace vodiv {

// How the tool's own texts are written; echoed source text is never converted.
enum class Charset : uint8_t { SHIFT_JIS, UTF8 };

// Where diagnostics (or the banner and usage) go. A null sink writes nothing.
struct Console {
  ByteSink* sink = nullptr;
  Charset charset = Charset::SHIFT_JIS;
};

// UTF-8 when the locale's character set is UTF-8, else Shift_JIS.
Charset console_charset();

// Puts the null device on each standard stream that is closed, so that no
// file opened later takes its number and receives what is meant for the
// console. Called before anything else is opened.
void open_missing_standard_streams();

// Standard output or standard error, written through at once: each write
// reaches the system as one piece, in the order written. Finishing closes
// standard output, so that a fault only the close reports is seen; standard
// error stays open.
class ConsoleSink final : public ByteSink {
 public:
  enum Stream : uint8_t { STANDARD_OUTPUT, STANDARD_ERROR };
  explicit ConsoleSink(Stream stream) : stream_(stream) {}
  bool write(std::string_view bytes) override;
  bool finish() override;

 private:
  Stream stream_;
};

}  // namespace vodiv
