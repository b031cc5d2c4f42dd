#include "host/text_file.h"

#include <cstring>

namespace vodiv {

namespace {

constexpr size_t kBlockSize = 64 * 1024;
constexpr char kCtrlZ = '\x1A';

// Removes the carriage returns from data[0, size) in place; returns the new size.
size_t drop_returns(char* data, size_t size) {
  const char* stop = data + size;
  const void* found = std::memchr(data, '\r', size);
  if (found == nullptr) {
    return size;
  }
  char* out = static_cast<char*>(const_cast<void*>(found));
  const char* in = out + 1;
  while (in < stop) {
    const void* next = std::memchr(in, '\r', static_cast<size_t>(stop - in));
    const char* piece_end = next ? static_cast<const char*>(next) : stop;
    const size_t length = static_cast<size_t>(piece_end - in);
    std::memmove(out, in, length);
    out += length;
    in = piece_end + 1;
  }
  return static_cast<size_t>(out - data);
}

// Reads the next block and turns it into text at once: the returns go and a
// Ctrl-Z cuts it, so a line is then found with one search for its feed.
// False when no text is left.
bool refill(TextReader& reader) {
  if (reader.block.size() != kBlockSize) {
    reader.block.resize(kBlockSize);
  }
  char* data = reader.block.data();
  reader.pos = 0;
  reader.end = 0;
  while (reader.end == 0) {
    if (reader.finished) {
      return false;
    }
    size_t got = std::fread(data, 1, kBlockSize, reader.file);
    if (got == 0) {
      reader.finished = true;
      reader.failed = std::ferror(reader.file) != 0;
      return false;
    }
    const void* ctrl_z = std::memchr(data, kCtrlZ, got);
    if (ctrl_z != nullptr) {
      got = static_cast<size_t>(static_cast<const char*>(ctrl_z) - data);
      reader.finished = true;
    }
    reader.end = drop_returns(data, got);
  }
  return true;
}

bool drain(TextWriter& writer) {
  if (writer.failed) {
    return false;
  }
  if (!writer.pending.empty()) {
    size_t written = std::fwrite(writer.pending.data(), 1, writer.pending.size(), writer.file);
    if (written != writer.pending.size()) {
      writer.failed = true;
    }
    writer.pending.clear();
  }
  return !writer.failed;
}

}  // namespace

TextReader make_text_reader(std::FILE* file) {
  TextReader reader;
  reader.file = file;
  return reader;
}

ReadStatus read_text_line(TextReader& reader, std::string& storage, std::string_view& line) {
  storage.clear();
  // The block holds text only: no returns, nothing after a Ctrl-Z. A line
  // that lies inside one block is handed out in place.
  while (reader.pos < reader.end || refill(reader)) {
    const char* data = reader.block.data();
    const char* begin = data + reader.pos;
    const size_t left = reader.end - reader.pos;
    const void* feed = std::memchr(begin, '\n', left);
    if (feed != nullptr) {
      const char* stop = static_cast<const char*>(feed) + 1;
      const size_t length = static_cast<size_t>(stop - begin);
      reader.pos += length;
      if (storage.empty()) {
        line = std::string_view(begin, length);
      } else {
        storage.append(begin, length);
        line = storage;
      }
      return ReadStatus::LINE;
    }
    storage.append(begin, left);
    reader.pos = reader.end;
  }
  line = storage;
  if (reader.failed) {
    return ReadStatus::FAILED;
  }
  return storage.empty() ? ReadStatus::END : ReadStatus::LINE;
}

TextWriter make_text_writer(std::FILE* file) {
  TextWriter writer;
  writer.file = file;
  writer.pending.reserve(kBlockSize + 1024);
  return writer;
}

bool write_text(TextWriter& writer, std::string_view text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end) {
    const void* feed = std::memchr(begin, '\n', static_cast<size_t>(end - begin));
    const char* stop = feed ? static_cast<const char*>(feed) : end;
    writer.pending.append(begin, static_cast<size_t>(stop - begin));
    if (feed) {
      writer.pending.append("\r\n", 2);
      begin = stop + 1;
    } else {
      begin = end;
    }
  }
  if (writer.pending.size() >= kBlockSize) {
    return drain(writer);
  }
  return !writer.failed;
}

bool flush_text(TextWriter& writer) {
  if (!drain(writer)) {
    return false;
  }
  if (std::fflush(writer.file) != 0) {
    writer.failed = true;
  }
  return !writer.failed;
}

}  // namespace vodiv
