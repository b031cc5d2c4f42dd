#include "lsp/transport/framing.h"

#include <algorithm>
#include <charconv>

#include "lsp/transport/transport_messages.h"

namespace vodiv {

namespace {

constexpr size_t kReadSize = 1 << 16;
// A header line longer than this is none of the protocol's.
constexpr size_t kMaxHeaderLine = 4096;
constexpr std::string_view kLengthName = "content-length";

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

bool holds_length_name(std::string_view text) {
  for (size_t at = 0; at + kLengthName.size() <= text.size(); ++at) {
    if (equal_ignoring_case(text.substr(at, kLengthName.size()), kLengthName)) {
      return true;
    }
  }
  return false;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

bool is_token(std::string_view name) {
  constexpr std::string_view kMarks = "!#$%&'*+-.^_`|~";
  return !name.empty() && std::all_of(name.begin(), name.end(), [&](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           kMarks.find(c) != std::string_view::npos;
  });
}

}  // namespace

bool MessageReader::fill() {
  if (ended_) {
    return false;
  }
  if (pos_ > 0) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  const size_t old_size = buffer_.size();
  buffer_.resize(old_size + kReadSize);
  const ReadResult result = source_.read(buffer_.data() + old_size, kReadSize);
  buffer_.resize(old_size + result.size);
  if (result.size == 0) {
    ended_ = true;
    failed_ = result.failed;
    return false;
  }
  return true;
}

// A line up to its line feed, without it and without a carriage return
// before it; false when the input ended first or the line runs on too long
// (pos_ is then at its start).
bool MessageReader::read_header_line(std::string& line) {
  size_t searched = pos_;
  for (;;) {
    const size_t feed = buffer_.find('\n', searched);
    if (feed != std::string::npos && feed - pos_ <= kMaxHeaderLine) {
      line_start_ = pos_;
      line.assign(buffer_, pos_, feed - pos_);
      pos_ = feed + 1;
      if (!line.empty() && line.back() == '\r') {
        line.pop_back();
      }
      return true;
    }
    if (buffer_.size() - pos_ > kMaxHeaderLine) {
      line.clear();
      return false;
    }
    searched = buffer_.size() - pos_;  // where the new bytes start once held ones move up
    if (!fill()) {
      return false;
    }
  }
}

// Reads the header up to the empty line that ends it, or up to a line that
// is no header line; false when the input ended first.
bool MessageReader::read_header(Header& header, bool& started) {
  std::string line;
  for (;;) {
    if (!read_header_line(line)) {
      if (ended_) {
        return false;
      }
      header.malformed = true;  // too long: pos_ stays at its start
      return true;
    }
    if (line.empty()) {
      if (!started) {
        continue;  // stray line ends between messages
      }
      return true;
    }
    started = true;
    const size_t colon = line.find(':');
    const std::string_view name = colon == std::string::npos
                                      ? std::string_view()
                                      : trim(std::string_view(line).substr(0, colon));
    const bool is_length = equal_ignoring_case(name, kLengthName);
    if (!is_token(name) || (!is_length && holds_length_name(line))) {
      // Another message's header may start inside it: look there too.
      pos_ = line_start_;
      header.malformed = true;
      return true;
    }
    if (is_length) {
      const std::string_view value = trim(std::string_view(line).substr(colon + 1));
      const auto [end, error] =
          std::from_chars(value.data(), value.data() + value.size(), header.length);
      header.has_length = true;
      header.length_valid =
          error == std::errc() && end == value.data() + value.size() && !value.empty();
    }
  }
}

// 1 when a line "Content-Length: <digits>" starts at `at`, 0 when none
// does, -1 when the bytes held do not tell yet.
int MessageReader::header_line_at(size_t at) const {
  size_t pos = at;
  for (const char expected : kLengthName) {
    if (pos == buffer_.size()) {
      return -1;
    }
    if (lower(buffer_[pos++]) != expected) {
      return 0;
    }
  }
  int stage = 0;  // 0 before the colon, 1 before the digits, 2 in them, 3 after them
  for (; pos < buffer_.size() && pos - at <= kMaxHeaderLine; ++pos) {
    const char c = buffer_[pos];
    if (c == ' ' || c == '\t') {
      stage = stage == 2 ? 3 : stage;
    } else if (stage == 0 && c == ':') {
      stage = 1;
    } else if ((stage == 1 || stage == 2) && c >= '0' && c <= '9') {
      stage = 2;
    } else if (stage >= 2 && c == '\n') {
      return 1;
    } else if (stage >= 2 && c == '\r') {
      return pos + 1 == buffer_.size() ? -1 : buffer_[pos + 1] == '\n' ? 1 : 0;
    } else {
      return 0;
    }
  }
  return pos - at > kMaxHeaderLine ? 0 : -1;
}

// Passes over at most `budget` bytes up to the next header; the bytes held
// stay few whatever is passed over.
MessageReader::Scan MessageReader::find_header(uint64_t& budget) {
  for (;;) {
    const size_t limit =
        pos_ + static_cast<size_t>(std::min<uint64_t>(budget, buffer_.size() - pos_));
    size_t at = pos_;
    for (; at < limit; ++at) {
      if (lower(buffer_[at]) != kLengthName[0]) {
        continue;
      }
      const int found = header_line_at(at);
      if (found == 1) {
        budget -= at - pos_;
        pos_ = at;
        return Scan::FOUND;
      }
      if (found < 0) {
        break;
      }
    }
    budget -= at - pos_;
    pos_ = at;
    if (budget == 0) {
      return Scan::SPENT;
    }
    if (!fill()) {
      return Scan::ENDED;
    }
  }
}

MessageReader::Status MessageReader::cut_off() {
  pos_ = buffer_.size();
  reason_ = failed_ ? unreadable_input_text() : cut_off_message_text();
  return Status::CUT_OFF;
}

MessageReader::Status MessageReader::read_body(uint64_t length, std::string& body) {
  // Reserved pages are not touched until written, so a length that no body
  // follows costs no memory.
  body.reserve(static_cast<size_t>(length));
  const size_t held = static_cast<size_t>(std::min<uint64_t>(buffer_.size() - pos_, length));
  body.assign(buffer_, pos_, held);
  pos_ += held;
  while (body.size() < length) {
    const size_t old_size = body.size();
    body.resize(old_size + std::min<size_t>(static_cast<size_t>(length) - old_size, kReadSize));
    const ReadResult result = source_.read(body.data() + old_size, body.size() - old_size);
    body.resize(old_size + result.size);
    if (result.size == 0) {
      ended_ = true;
      failed_ = result.failed;
      body.clear();
      return cut_off();
    }
  }
  return Status::MESSAGE;
}

MessageReader::Status MessageReader::skip_body(uint64_t length) {
  uint64_t budget = length;
  const Scan scan = find_header(budget);
  if (scan == Scan::ENDED && failed_) {
    return cut_off();
  }
  pos_ = scan == Scan::ENDED ? buffer_.size() : pos_;
  reason_ = oversized_message_text();
  return scan == Scan::ENDED ? Status::CUT_OFF : Status::SKIPPED;
}

MessageReader::Status MessageReader::next(std::string& body) {
  reason_ = {};
  body.clear();
  if (lost_) {
    uint64_t budget = UINT64_MAX;
    if (find_header(budget) == Scan::ENDED) {
      // What followed the header that could not be read was told of then.
      pos_ = buffer_.size();
      return failed_ ? cut_off() : Status::END;
    }
    lost_ = false;
  }
  Header header;
  bool started = false;
  if (!read_header(header, started)) {
    // Whatever is left without a line feed is no message either.
    const bool partial = started || pos_ < buffer_.size();
    return partial || failed_ ? cut_off() : Status::END;
  }
  if (header.malformed || !header.has_length || !header.length_valid) {
    lost_ = true;
    reason_ = header.malformed    ? malformed_header_text()
              : header.has_length ? bad_content_length_text()
                                  : no_content_length_text();
    return Status::SKIPPED;
  }
  if (header.length > max_body_) {
    return skip_body(header.length);
  }
  return read_body(header.length, body);
}

bool MessageReader::next_has_begun() {
  // Line ends between messages are no message.
  const bool held = buffer_.find_first_not_of("\r\n", pos_) != std::string::npos;
  return held || ended_ || source_.ready();
}

std::string message_header(size_t body_size) {
  std::string header = "Content-Length: ";
  header += std::to_string(body_size);
  header += "\r\n\r\n";
  return header;
}

std::string frame_message(std::string_view body) {
  std::string framed = message_header(body.size());
  framed += body;
  return framed;
}

}  // namespace vodiv
