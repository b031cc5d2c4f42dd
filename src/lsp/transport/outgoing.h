#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include "host/byte_io.h"

namespace vodiv {

// A message's text as it is produced, in pieces: the producer runs once to
// count the bytes and once to hand them on, so that a long answer (the
// hints of a whole document) is never held whole.
class TextPieces {
 public:
  // With no sink the bytes are only counted. `cancelled`, if given, is
  // asked at each piece whether the answer is still wanted.
  explicit TextPieces(ByteSink* sink, std::function<bool()> cancelled = {})
      : sink_(sink), cancelled_(std::move(cancelled)) {}

  std::string& text() { return held_; }  // to append to
  void flush_if_full() {
    if (held_.size() >= kPiece) {
      flush();
    }
  }
  void flush();
  size_t size() const { return counted_; }
  bool failed() const { return failed_; }
  // The answer is no longer wanted: a long producer stops early.
  bool stopped() const { return stopped_; }

 private:
  static constexpr size_t kPiece = size_t{1} << 16;
  ByteSink* sink_;
  std::function<bool()> cancelled_;
  std::string held_;
  size_t counted_ = 0;
  bool failed_ = false;
  bool stopped_ = false;
};

using TextProducer = std::function<void(TextPieces&)>;

// A message for the client: its text, or what produces it. A produced
// answer to a request names the request (its id as JSON) and gives the
// message to send instead once the request is cancelled.
struct OutgoingMessage {
  std::string text;
  TextProducer produce;
  std::string request_id;
  std::string cancelled_text;
};

}  // namespace vodiv
