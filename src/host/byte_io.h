#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

namespace vodiv {

struct ReadResult {
  size_t size = 0;      // bytes read; 0 with failed clear is the end
  bool failed = false;  // the read failed; nothing more can be had
};

// A whole source seen in place, as a mapped file is: its bytes are read
// where they lie, by any thread, with no copy.
class SourceView {
 public:
  // Readable bytes after the source's own, so that a search may look at
  // sixteen bytes at a time past the end.
  static constexpr size_t kPadding = 16;

  virtual ~SourceView() = default;
  // The source's bytes, followed by kPadding readable bytes.
  virtual std::string_view bytes() const = 0;
  // True once some of the bytes could not be had (the file shrank, the disk
  // failed): they read as zeros, and what was made of them is worthless.
  virtual bool failed() const = 0;
  // Nothing before `offset` is looked at again, so its memory may go back.
  virtual void done_before(uint64_t /*offset*/) {}
};

// Where the source's bytes come from. The conversion never asks the system
// itself, so a failing read can be had in a test.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual ReadResult read(char* data, size_t size) = 0;
  // True when a read would return at once, with bytes or at the end; false
  // when it would wait, or when the source cannot tell.
  virtual bool ready() { return false; }
  // The whole source in place, before anything is read; null when it cannot
  // be had, and then the source is read.
  virtual std::unique_ptr<SourceView> view_whole() { return nullptr; }
};

// Bytes already in memory, handed out as asked for.
class ViewSource final : public ByteSource {
 public:
  explicit ViewSource(std::string_view bytes) : bytes_(bytes) {}
  ReadResult read(char* data, size_t size) override {
    const size_t count = std::min(size, bytes_.size() - pos_);
    std::memcpy(data, bytes_.data() + pos_, count);
    pos_ += count;
    return ReadResult{count, false};
  }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

// Where the intermediate file's bytes, or the console's, go.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // False when not every byte could be handed on.
  virtual bool write(std::string_view bytes) = 0;
  // Hands on whatever is held back and lets go of the target; false when
  // that fails. Nothing may be written after it.
  virtual bool finish() = 0;
  // The system's error number (as errno) of the write or finish that
  // failed, 0 when none failed or the sink cannot tell.
  virtual int error_number() const { return 0; }
  // True when bytes may be written at any place, from any thread, while
  // nothing was written in order.
  virtual bool writes_at_places() { return false; }
  // Writes the pieces one after another from `offset`, counted from the
  // start of what is written, in one call where the system allows; false
  // when not every byte could be handed on.
  virtual bool write_at(uint64_t /*offset*/, std::span<const std::string_view> /*pieces*/) {
    return false;
  }
};

// Takes every byte and keeps none, for conversions that need no file.
class DiscardSink final : public ByteSink {
 public:
  bool write(std::string_view) override { return true; }
  bool finish() override { return true; }
};

}  // namespace vodiv
