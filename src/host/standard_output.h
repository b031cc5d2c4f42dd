#pragma once

#include <string_view>

#include "host/byte_io.h"

namespace vodiv {

// Standard output for a tool whose output is its result, so that output
// lost is a failure: it keeps the error of the first write that failed, and
// finish() closes the stream, where a file system may report the last one.
// Made before anything is opened, it also tells a standard output that was
// closed from the start, whose number a file opened later could take: every
// write to it fails as a write to a closed descriptor does.
class StandardOutput final : public ByteSink {
 public:
  StandardOutput();
  bool write(std::string_view bytes) override;
  bool finish() override;
  int error_number() const override { return error_; }

 private:
  bool closed_ = false;  // closed from the start, or by finish()
  int error_ = 0;
};

}  // namespace vodiv
