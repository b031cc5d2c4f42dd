#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "host/descriptor_posix.h"
#include "host/files.h"
#include "host/mapping_posix.h"
#include "host/signals.h"

namespace vodiv {

void clear_non_blocking(int descriptor) {
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags != -1 && (flags & O_NONBLOCK) != 0) {
    fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  }
}

FileIdentity identity_of(const struct stat& info) {
  return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

namespace {

// A file read as it is, with no buffer of its own in between: the text
// reader already reads in large blocks.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(int descriptor) : descriptor_(descriptor) {}
  ~FileSource() override { close(descriptor_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  ReadResult read(char* data, size_t size) override {
    for (;;) {
      if (interrupted()) {
        return {0, true};
      }
      const ssize_t got = ::read(descriptor_, data, size);
      if (got >= 0) {
        return {static_cast<size_t>(got), false};
      }
      if (errno != EINTR) {
        return {0, true};
      }
    }
  }

  std::unique_ptr<SourceView> view_whole() override { return map_whole_file(descriptor_); }

 private:
  int descriptor_;
};

// A file written in the blocks it is given; finish() closes it.
class FileSink final : public ByteSink {
 public:
  explicit FileSink(int descriptor) : descriptor_(descriptor) {}
  ~FileSink() override {
    if (descriptor_ >= 0) {
      close(descriptor_);
    }
  }
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  bool write(std::string_view bytes) override { return write_all(descriptor_, bytes, true); }

  // A device is written in order only.
  bool writes_at_places() override {
    struct stat info;
    return fstat(descriptor_, &info) == 0 && S_ISREG(info.st_mode);
  }
  bool write_at(uint64_t offset, std::span<const std::string_view> pieces) override {
    return write_all_at(descriptor_, offset, pieces, true);
  }

  bool finish() override {
    // Linux and the BSDs let go of the descriptor even when close fails, so
    // it is never retried.
    const bool closed = close(descriptor_) == 0;
    descriptor_ = -1;
    return closed;
  }

 private:
  int descriptor_;
};

}  // namespace

bool write_all(int descriptor, std::string_view bytes, bool stop_when_interrupted) {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    if (stop_when_interrupted && interrupted()) {
      return false;
    }
    const ssize_t written = ::write(descriptor, data, left);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    if (written == 0) {
      return false;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

bool slash_starts_paths() {
  return true;
}

SourceFile open_source_file(const std::string& path) {
  // Not even opened unless it is a regular file: opening a device may do
  // something. The open file is looked at again, since the name may lead
  // elsewhere by then; without waiting, so a pipe cannot hold the tool up.
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return {};
  }
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    return {};
  }
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(descriptor);
    return {};
  }
  clear_non_blocking(descriptor);
  return {std::make_unique<FileSource>(descriptor), identity_of(info),
          static_cast<uint64_t>(info.st_size)};
}

namespace {

bool is_stream(const struct stat& info) {
  return S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode);
}

}  // namespace

std::unique_ptr<ByteSource> open_stream_file(const std::string& path) {
  // Looked at before it is opened, so that nothing else is; and again once
  // open, since the name may lead elsewhere by then.
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !is_stream(info)) {
    return nullptr;
  }
  int descriptor = -1;
  do {
    descriptor = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    return nullptr;
  }
  if (fstat(descriptor, &info) != 0 || !is_stream(info)) {
    close(descriptor);
    return nullptr;
  }
  return std::make_unique<FileSource>(descriptor);
}

std::unique_ptr<ByteSink> make_file_sink(int descriptor) {
  return std::make_unique<FileSink>(descriptor);
}

bool is_same_existing_file(const std::string& first, const std::string& second) {
  struct stat a;
  struct stat b;
  return stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

}  // namespace vodiv
