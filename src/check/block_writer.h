#pragma once

#include <string>

#include "host/byte_io.h"

namespace vodiv {

// The output of vodiv-check, gathered into blocks of whole records before it
// is written: few writes for many records, and a bound on what waits,
// however long the song. After a refused write nothing more is written.
class BlockWriter {
 public:
  explicit BlockWriter(ByteSink& out) : out_(out) {}

  // Where the records are appended.
  std::string& text() { return block_; }
  // Writes what is gathered once it comes to a block.
  void write_if_full();
  // Writes what is left; false once any write was refused.
  bool flush();
  bool written() const { return written_; }

 private:
  void write();

  ByteSink& out_;
  std::string block_;
  bool written_ = true;
};

}  // namespace vodiv
