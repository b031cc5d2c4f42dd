#include "host/text_file.h"

#include <cstring>

namespace vodiv {

namespace {

constexpr size_t kBlockSize = 64 * 1024;
constexpr char kCtrlZ = '\x1A';

void append_without_returns(std::string& line, const char* begin, const char* end) {
  while (begin < end) {
    const void* found = std::memchr(begin, '\r', static_cast<size_t>(end - begin));
    const char* stop = found ? static_cast<const char*>(found) : end;
    line.append(begin, stop);
    begin = found ? stop + 1 : end;
  }
}

bool refill(TextReader& reader) {
  if (reader.block.size() != kBlockSize) {
    reader.block.resize(kBlockSize);
  }
  reader.pos = 0;
  reader.end = std::fread(reader.block.data(), 1, kBlockSize, reader.file);
  if (reader.end == 0) {
    reader.finished = true;
    reader.failed = std::ferror(reader.file) != 0;
    return false;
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

ReadStatus read_text_line(TextReader& reader, std::string& line) {
  line.clear();
  while (!reader.finished) {
    if (reader.pos == reader.end && !refill(reader)) {
      break;
    }
    const char* begin = reader.block.data() + reader.pos;
    const char* end = reader.block.data() + reader.end;
    const void* feed = std::memchr(begin, '\n', static_cast<size_t>(end - begin));
    const char* stop = feed ? static_cast<const char*>(feed) : end;
    const void* ctrl_z = std::memchr(begin, kCtrlZ, static_cast<size_t>(stop - begin));
    if (ctrl_z) {
      append_without_returns(line, begin, static_cast<const char*>(ctrl_z));
      reader.finished = true;
      break;
    }
    append_without_returns(line, begin, stop);
    if (feed) {
      line.push_back('\n');
      reader.pos = static_cast<size_t>(stop + 1 - reader.block.data());
      return ReadStatus::LINE;
    }
    reader.pos = reader.end;
  }
  if (reader.failed) {
    return ReadStatus::FAILED;
  }
  return line.empty() ? ReadStatus::END : ReadStatus::LINE;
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
    writer.pending.append(begin, stop);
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
