/*
 * Cuts a byte stream into messages by their headers, and puts the header on outgoing ones. Reading
 * works on one buffer: fill appends bytes from the source, and the header, body and skip steps
 * move pos_ over what they use. next ties them together and may be called again after MESSAGE or
 * SKIPPED; END and CUT_OFF mean the input is used up.
 */
#include "lsp/framing.h"

#include <algorithm>
#include <charconv>

#include "lsp/lsp_messages.h"

namespace vodiv {

namespace {

constexpr size_t kReadSize = 1 << 16;

// Folds ASCII letters only, whatever the locale, so "content-length" matches too.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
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

}  // namespace

bool MessageReader::fill() {
  if (ended_) {
    return false;
  }
  // Used bytes are dropped before more are read, so an offset into buffer_ taken before this call
  // no longer holds; callers count from pos_ again.
  if (pos_ > 0) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  const size_t old_size = buffer_.size();
  // Room for a full read is made first, then cut back to what arrived. An empty read counts as the
  // end for good.
  buffer_.resize(old_size + kReadSize);
  const ReadResult result = source_.read(buffer_.data() + old_size, kReadSize);
  buffer_.resize(old_size + result.size);
  if (result.size == 0) {
    ended_ = true;
    return false;
  }
  return true;
}

// A line up to its line feed, without it and without a carriage return
// before it; false when the input ended first.
bool MessageReader::read_header_line(std::string& line) {
  for (;;) {
    const size_t feed = buffer_.find('\n', pos_);
    if (feed != std::string::npos) {
      line.assign(buffer_, pos_, feed - pos_);
      pos_ = feed + 1;
      if (!line.empty() && line.back() == '\r') {
        line.pop_back();
      }
      return true;
    }
    if (!fill()) {
      return false;
    }
  }
}

bool MessageReader::skip_body(uint64_t size) {
  for (;;) {
    const size_t held = buffer_.size() - pos_;
    if (held >= size) {
      pos_ += static_cast<size_t>(size);
      return true;
    }
    // All held bytes are let go of before reading on, so a large body does not pile up: of 100000
    // bytes with 300 held, 99700 are left to pass over.
    size -= held;
    pos_ = buffer_.size();
    if (!fill()) {
      return false;
    }
  }
}

MessageReader::Status MessageReader::next(std::string& body) {
  reason_ = {};
  std::string line;
  bool started = false;
  bool has_length = false;
  bool length_valid = true;
  uint64_t length = 0;
  for (;;) {
    if (!read_header_line(line)) {
      // Whatever is left without a line feed is no message either.
      const bool partial = started || pos_ < buffer_.size();
      pos_ = buffer_.size();
      if (partial) {
        reason_ = cut_off_message_text();
        return Status::CUT_OFF;
      }
      return Status::END;
    }
    if (line.empty()) {
      if (!started) {
        continue;  // stray line ends between messages
      }
      break;
    }
    // From here on an end of input is CUT_OFF, even if the line has no colon and is passed over.
    started = true;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
      continue;
    }
    if (equal_ignoring_case(trim(std::string_view(line).substr(0, colon)), "Content-Length")) {
      const std::string_view value = trim(std::string_view(line).substr(colon + 1));
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
      has_length = true;
      // The whole value has to be digits: "12x" stops early, and "-1" or a number beyond 64 bits
      // gives an error. A repeated header replaces the earlier one.
      length_valid = error == std::errc() && end == value.data() + value.size() && !value.empty();
    }
  }
  if (!has_length || !length_valid) {
    // Without a length the body cannot be told from the next header: the
    // reading goes on at the next line, which is one if the body was empty.
    reason_ = has_length ? bad_content_length_text() : no_content_length_text();
    return Status::SKIPPED;
  }
  if (length > max_body_) {
    reason_ = oversized_message_text();
    return skip_body(length) ? Status::SKIPPED : Status::CUT_OFF;
  }
  // fill may move the unread bytes to the front but keeps them, so the difference stays right.
  while (buffer_.size() - pos_ < length) {
    if (!fill()) {
      pos_ = buffer_.size();
      reason_ = cut_off_message_text();
      return Status::CUT_OFF;
    }
  }
  body.assign(buffer_, pos_, static_cast<size_t>(length));
  pos_ += static_cast<size_t>(length);
  return Status::MESSAGE;
}

std::string frame_message(std::string_view body) {
  std::string framed = "Content-Length: ";
  framed += std::to_string(body.size());
  framed += "\r\n\r\n";
  framed += body;
  return framed;
}

}  // namespace vodiv
