#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

namespace vodiv {

// A growable run of bytes that, unlike std::string, leaves new room
// uninitialised: text is written straight into it and then committed.
class ByteBuffer {
 public:
  ByteBuffer() = default;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ByteBuffer(ByteBuffer&&) = default;
  ByteBuffer& operator=(ByteBuffer&&) = default;

  char* data() { return data_.get(); }
  const char* data() const { return data_.get(); }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return {data_.get(), size_}; }
  std::string_view view(size_t from) const { return {data_.get() + from, size_ - from}; }

  // At least `count` writable bytes at the end; commit what was written with
  // commit_to(). The pointer lasts until the next call that may grow.
  char* room(size_t count) {
    if (capacity_ - size_ < count) {
      grow(size_ + count);
    }
    return data_.get() + size_;
  }
  void commit_to(const char* end) { size_ = static_cast<size_t>(end - data_.get()); }
  void resize_down(size_t size) { size_ = size; }
  void clear() { size_ = 0; }

  void append(const char* bytes, size_t count) {
    char* at = room(count);
    if (count != 0) {
      std::memcpy(at, bytes, count);
    }
    size_ += count;
  }
  void append(std::string_view bytes) { append(bytes.data(), bytes.size()); }
  void push_back(char byte) {
    *room(1) = byte;
    ++size_;
  }
  void reserve(size_t capacity) {
    if (capacity > capacity_) {
      grow(capacity);
    }
  }

 private:
  struct Free {
    void operator()(char* data) const { std::free(data); }
  };

  // Grown in place where the allocator can, so that a long line is not held
  // twice while it moves; large blocks are remapped rather than copied.
  void grow(size_t needed) {
    size_t capacity = capacity_ < 64 ? 64 : capacity_;
    while (capacity < needed) {
      capacity *= 2;
    }
    char* data = static_cast<char*>(std::realloc(data_.get(), capacity));
    if (data == nullptr) {
      throw std::bad_alloc();
    }
    static_cast<void>(data_.release());
    data_.reset(data);
    capacity_ = capacity;
  }

  std::unique_ptr<char, Free> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace vodiv
