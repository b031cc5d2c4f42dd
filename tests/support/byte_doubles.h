#pragma once

// Test doubles for the byte source and sink under the text files and the
// console: a sink that records what it is given, and how, and a source that
// hands out a string; either fails at a chosen call.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "host/byte_io.h"

namespace vodiv {

// Records every byte written into one string and counts the calls. Writes
// from number fail_from_write on (counted from 1; 0 for none) fail and keep
// nothing, as on a full disk; finish() fails when fail_finish is set.
class CaptureSink final : public ByteSink {
 public:
  CaptureSink() = default;
  explicit CaptureSink(size_t fail_from_write, bool fail_finish = false)
      : fail_from_write_(fail_from_write), fail_finish_(fail_finish) {}

  bool write(std::string_view bytes) override {
    ++writes_;
    if (finishes_ != 0) {
      written_after_finish_ = true;
    }
    if (fail_from_write_ != 0 && writes_ >= fail_from_write_) {
      return false;
    }
    text_.append(bytes);
    return true;
  }
  bool finish() override {
    ++finishes_;
    return !fail_finish_;
  }

  const std::string& text() const { return text_; }
  size_t writes() const { return writes_; }
  size_t finishes() const { return finishes_; }
  bool written_after_finish() const { return written_after_finish_; }

 private:
  std::string text_;
  size_t writes_ = 0;
  size_t finishes_ = 0;
  bool written_after_finish_ = false;
  size_t fail_from_write_ = 0;
  bool fail_finish_ = false;
};

// Hands out the bytes of a string, at most `most_per_read` at a time (0: as
// many as asked). Read number fail_at_read (from 1; 0 for none) fails, and
// so does every read after it.
class StringSource final : public ByteSource {
 public:
  explicit StringSource(std::string_view bytes, size_t most_per_read = 0, size_t fail_at_read = 0)
      : bytes_(bytes), most_per_read_(most_per_read), fail_at_read_(fail_at_read) {}

  ReadResult read(char* data, size_t size) override {
    ++reads_;
    ReadResult result;
    if (fail_at_read_ != 0 && reads_ >= fail_at_read_) {
      result.failed = true;
      return result;
    }
    size_t count = std::min(size, bytes_.size() - pos_);
    if (most_per_read_ != 0) {
      count = std::min(count, most_per_read_);
    }
    if (count != 0) {
      std::memcpy(data, bytes_.data() + pos_, count);
    }
    pos_ += count;
    result.size = count;
    return result;
  }

  size_t reads() const { return reads_; }
  // How many bytes have been handed out.
  size_t handed_out() const { return pos_; }

 private:
  std::string bytes_;
  size_t pos_ = 0;
  size_t reads_ = 0;
  size_t most_per_read_ = 0;
  size_t fail_at_read_ = 0;
};

}  // namespace vodiv
