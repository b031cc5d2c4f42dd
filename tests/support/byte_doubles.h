#pragma once

// Test doubles for the byte source and sink under the text files and the
// console: a sink that records what it is given, and how, and a source that
// hands out a string; either fails at a chosen call.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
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

// A whole source seen in place, as a mapped file is, over a copy of the
// bytes with zero padding after them; with `failed` set it says some bytes
// could not be had, as a file that shrank under its mapping does.
class StringView final : public SourceView {
 public:
  explicit StringView(std::string_view bytes, bool failed = false)
      : bytes_(std::string(bytes) + std::string(kPadding, '\0')), failed_(failed) {}
  std::string_view bytes() const override {
    return std::string_view(bytes_).substr(0, bytes_.size() - kPadding);
  }
  bool failed() const override { return failed_; }

 private:
  std::string bytes_;
  bool failed_;
};

// A source that can be seen whole, as a regular file can, and read as
// well; reading it is a fault, since whoever takes the view reads nothing.
class ViewedSource final : public ByteSource {
 public:
  explicit ViewedSource(std::string_view bytes, bool failed = false)
      : bytes_(bytes), failed_(failed) {}
  ReadResult read(char* data, size_t size) override {
    if (viewed_) {
      read_after_view_ = true;
    }
    ViewSource rest(bytes_.substr(pos_));
    const ReadResult result = rest.read(data, size);
    pos_ += result.size;
    return result;
  }
  std::unique_ptr<SourceView> view_whole() override {
    viewed_ = pos_ == 0;
    return std::make_unique<StringView>(bytes_, failed_);
  }
  bool read_after_view() const { return read_after_view_; }

 private:
  std::string_view bytes_;
  bool failed_;
  size_t pos_ = 0;
  bool viewed_ = false;
  bool read_after_view_ = false;
};

// Takes bytes at their places, from any thread, as a regular file does;
// writes in order go after what is there. The write at places that would
// cover the byte at fail_at_byte (from 1: the first byte; 0 for none) fails
// and keeps nothing, as a full disk would.
class PlacingSink final : public ByteSink {
 public:
  explicit PlacingSink(size_t fail_at_byte = 0) : fail_at_byte_(fail_at_byte) {}
  bool write(std::string_view bytes) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++in_order_;
    text_.append(bytes);
    return true;
  }
  bool finish() override { return true; }
  bool writes_at_places() override { return true; }
  bool write_at(uint64_t offset, std::span<const std::string_view> pieces) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++places_;
    size_t size = 0;
    for (const std::string_view bytes : pieces) {
      size += bytes.size();
    }
    if (fail_at_byte_ > offset && fail_at_byte_ <= offset + size) {
      return false;
    }
    for (const std::string_view bytes : pieces) {
      if (text_.size() < offset + bytes.size()) {
        text_.resize(offset + bytes.size(), '\xFF');  // a byte no conversion writes
      }
      text_.replace(offset, bytes.size(), bytes);
      offset += bytes.size();
    }
    return true;
  }
  const std::string& text() const { return text_; }
  size_t places() const { return places_; }
  size_t in_order() const { return in_order_; }

 private:
  std::mutex mutex_;
  std::string text_;
  size_t places_ = 0;
  size_t in_order_ = 0;
  size_t fail_at_byte_;
};

}  // namespace vodiv
