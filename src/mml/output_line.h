#pragma once

#include <cstddef>
#include <string_view>

#include "host/byte_buffer.h"

namespace vodiv {

// The converted text of the line being scanned: the end of the output
// block from `start` on. Lines are converted straight into the block, and a
// line that fails is cut off again, so it never reaches the file.
struct OutputLine {
  ByteBuffer& block;
  size_t start;

  std::string_view text() const { return block.view(start); }
  void discard() { block.resize_down(start); }
};

}  // namespace vodiv
