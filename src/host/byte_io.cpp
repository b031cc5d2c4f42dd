/*
 * Wraps C streams as a byte source and a byte sink that own their file and close it. Buffering is
 * switched off in the constructors, which must happen before any other use of the stream.
 */
#include "host/byte_io.h"

namespace vodiv {

StdioSource::StdioSource(std::FILE* file) : file_(file) {
  std::setvbuf(file_, nullptr, _IONBF, 0);
}

StdioSource::~StdioSource() {
  std::fclose(file_);
}

ReadResult StdioSource::read(char* data, size_t size) {
  ReadResult result;
  result.size = std::fread(data, 1, size, file_);
  // Bytes read before an error still count as a good read.
  result.failed = result.size == 0 && std::ferror(file_) != 0;
  return result;
}

StdioSink::StdioSink(std::FILE* file) : file_(file) {
  std::setvbuf(file_, nullptr, _IONBF, 0);
}

StdioSink::~StdioSink() {
  if (file_ != nullptr) {
    std::fclose(file_);
  }
}

bool StdioSink::write(std::string_view bytes) {
  return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
}

bool StdioSink::finish() {
  const bool flushed = std::fflush(file_) == 0;
  const bool closed = std::fclose(file_) == 0;
  // Keeps the destructor from closing the file again.
  file_ = nullptr;
  return flushed && closed;
}

}  // namespace vodiv
