/*
 * Hands gathered text to the sink once it reaches 64 KiB; the buffer is emptied even when a write
 * is refused.
 */
#include "check/block_writer.h"

namespace vodiv {

namespace {

constexpr size_t kBlockSize = 64 * 1024;

}  // namespace

void BlockWriter::write_if_full() {
  if (block_.size() >= kBlockSize) {
    write();
  }
}

bool BlockWriter::flush() {
  if (!block_.empty()) {
    write();
  }
  return written_;
}

void BlockWriter::write() {
  written_ = written_ && out_.write(block_);
  block_.clear();
}

}  // namespace vodiv
