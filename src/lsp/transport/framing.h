#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/byte_io.h"

namespace vodiv {

// The largest body the server takes; a larger one is passed over unread.
inline constexpr size_t kMaxBody = size_t{256} << 20;

// The messages of the base protocol: a header of "Name: value" lines ended
// by an empty line, Content-Length giving the size of the body after it.
//
// After a header that cannot be read the reader looks for the next line
// "Content-Length: <digits>" and goes on from there: such a line cannot
// stand in a JSON body (a raw line end never stands in a JSON string), so
// it is the start of a header. A body above the maximum is passed over in
// pieces, and if such a line turns up inside it the length was false and
// the reading goes on at that line.
class MessageReader {
 public:
  enum class Status : uint8_t {
    MESSAGE,  // a body was read
    SKIPPED,  // a message that could not be read was passed over; see reason()
    END,      // the input has ended, between messages
    CUT_OFF,  // the input ended inside a message, or could not be read
  };

  explicit MessageReader(ByteSource& source, size_t max_body = kMaxBody)
      : source_(source), max_body_(max_body) {}

  // The next body; `body` holds only that body, read into it directly.
  Status next(std::string& body);
  std::string_view reason() const { return reason_; }
  bool input_failed() const { return failed_; }
  // Whether the next message has begun to come: bytes of it are held, or
  // the source has some ready. Reading it then waits at most for the rest
  // of what its writer has begun.
  bool next_has_begun();

 private:
  enum class Scan : uint8_t { FOUND, SPENT, ENDED };
  struct Header {
    bool has_length = false;
    bool length_valid = false;
    bool malformed = false;  // a line that is no header; pos_ is at its start
    uint64_t length = 0;
  };

  bool fill();  // false at the end of the input
  bool read_header(Header& header, bool& started);
  bool read_header_line(std::string& line);
  Scan find_header(uint64_t& budget);
  int header_line_at(size_t at) const;  // 1: one; 0: none; -1: more bytes needed
  Status read_body(uint64_t length, std::string& body);
  Status skip_body(uint64_t length);
  Status cut_off();

  ByteSource& source_;
  size_t max_body_;
  std::string buffer_;
  size_t pos_ = 0;
  size_t line_start_ = 0;  // of the header line read last
  bool ended_ = false;
  bool failed_ = false;
  bool lost_ = false;  // the last header could not be read: look for the next
  std::string_view reason_;
};

// The body with its header, ready to be written in one piece.
std::string frame_message(std::string_view body);
// The header alone, for a body written after it.
std::string message_header(size_t body_size);

}  // namespace vodiv
