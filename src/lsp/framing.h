#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/byte_io.h"

namespace vodiv {

// The messages of the base protocol: a header of "Name: value" lines ended
// by an empty line, Content-Length giving the size of the body after it.
class MessageReader {
 public:
  enum class Status : uint8_t {
    MESSAGE,  // a body was read
    SKIPPED,  // a message that could not be read was passed over; see reason()
    END,      // the input has ended, between messages
    CUT_OFF,  // the input ended inside a message
  };

  // Bodies larger than max_body are passed over, never held.
  explicit MessageReader(ByteSource& source, size_t max_body = size_t{256} << 20)
      : source_(source), max_body_(max_body) {}

  Status next(std::string& body);
  std::string_view reason() const { return reason_; }

 private:
  bool fill();  // false at the end of the input
  bool read_header_line(std::string& line);
  bool skip_body(uint64_t size);  // false when the input ended first

  ByteSource& source_;
  size_t max_body_;
  std::string buffer_;
  size_t pos_ = 0;
  bool ended_ = false;
  std::string_view reason_;
};

// The body with its header, ready to be written in one piece.
std::string frame_message(std::string_view body);

}  // namespace vodiv
