#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "host/byte_io.h"

namespace vodiv {

// A message's text as it is produced, in pieces: the producer runs once to
// count the bytes and once to hand them on, so that a long answer (the
// hints of a whole document) is never held whole.
class TextPieces {
 public:
  // With no sink the bytes are only counted.
  explicit TextPieces(ByteSink* sink) : sink_(sink) {}

  std::string& text() { return held_; }  // to append to
  void flush_if_full() {
    if (held_.size() >= kPiece) {
      flush();
    }
  }
  void flush();
  size_t size() const { return counted_; }
  bool failed() const { return failed_; }

 private:
  static constexpr size_t kPiece = size_t{1} << 16;
  ByteSink* sink_;
  std::string held_;
  size_t counted_ = 0;
  bool failed_ = false;
};

using TextProducer = std::function<void(TextPieces&)>;

// A message for the client: its text, or what produces it.
struct OutgoingMessage {
  std::string text;
  TextProducer produce;
};

}  // namespace vodiv
