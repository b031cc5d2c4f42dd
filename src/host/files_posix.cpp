#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include "host/descriptor_posix.h"
#include "host/files.h"
#include "host/mapping_posix.h"
#include "host/signals.h"

namespace vodiv {

namespace {

void clear_non_blocking(int descriptor) {
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags != -1 && (flags & O_NONBLOCK) != 0) {
    fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  }
}

FileIdentity identity_of(const struct stat& info) {
  return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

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

// What lies at the intermediate file's path.
enum class Found : uint8_t { NOTHING, REGULAR_FILE, DEVICE, SOURCE, OTHER };

Found what_is_there(int descriptor, const FileIdentity& source) {
  struct stat info;
  if (fstat(descriptor, &info) != 0) {
    return Found::OTHER;
  }
  if (S_ISREG(info.st_mode)) {
    const FileIdentity identity = identity_of(info);
    return identity.volume == source.volume && identity.index == source.index ? Found::SOURCE
                                                                              : Found::REGULAR_FILE;
  }
  return S_ISCHR(info.st_mode) ? Found::DEVICE : Found::OTHER;
}

OutputFile written_in_place(int descriptor) {
  clear_non_blocking(descriptor);
  OutputFile output;
  output.status = OutputStatus::OPENED;
  output.bytes = std::make_unique<FileSink>(descriptor);
  return output;
}

// The file there, emptied and written as it is, as the one way left.
OutputFile emptied_in_place(int descriptor) {
  if (ftruncate(descriptor, 0) != 0) {
    close(descriptor);
    return {};
  }
  return written_in_place(descriptor);
}

std::string directory_of(const std::string& path) {
  return path.substr(0, path.rfind('/') + 1);
}

// False where a rename over the file would be refused though the file may
// be written: in a sticky directory (/tmp, say) only the owner of a file or
// of the directory may replace it.
bool may_replace(const std::string& path, int descriptor) {
  struct stat file;
  struct stat directory;
  const std::string folder = directory_of(path);
  if (fstat(descriptor, &file) != 0 ||
      stat(folder.empty() ? "." : folder.c_str(), &directory) != 0) {
    return true;
  }
  const uid_t user = geteuid();
  return (directory.st_mode & S_ISVTX) == 0 || user == 0 || file.st_uid == user ||
         directory.st_uid == user;
}

// A new file in the directory of `path`, created with a name that no file
// had, with the permissions the umask leaves of rw-rw-rw-, as for any new
// file. -1 with `failure` set to the reason when it cannot be made.
int create_beside(const std::string& path, NewFile& beside, int& failure) {
  constexpr unsigned kAttempts = 64;
  const std::string directory = directory_of(path);
  timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  const uint64_t seed = (static_cast<uint64_t>(getpid()) << 40) ^
                        (static_cast<uint64_t>(now.tv_sec) * 1000000000u) ^
                        static_cast<uint64_t>(now.tv_nsec);
  for (unsigned attempt = 0; attempt < kAttempts; ++attempt) {
    std::string name = new_file_name(directory, seed, attempt);
    const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
      beside = NewFile(std::move(name));
      return descriptor;
    }
    failure = errno;
    if (failure != EEXIST) {
      return -1;
    }
  }
  return -1;
}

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

OutputFile create_output_file(const std::string& path, const FileIdentity& source) {
  // Opened without being created or emptied, to learn what lies there and
  // whether it may be written, as the file there would have to be.
  OutputFile output;
  const int there = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (there < 0 && errno != ENOENT) {
    return output;
  }
  const Found found = there < 0 ? Found::NOTHING : what_is_there(there, source);
  if (found == Found::DEVICE) {
    return written_in_place(there);
  }
  if (found == Found::REGULAR_FILE && !may_replace(path, there)) {
    return emptied_in_place(there);
  }
  if (found == Found::SOURCE || found == Found::OTHER) {
    close(there);
    output.status = found == Found::SOURCE ? OutputStatus::SAME_FILE : OutputStatus::NOT_OPENED;
    return output;
  }
  int failure = 0;
  const int descriptor = create_beside(path, output.beside, failure);
  if (descriptor >= 0) {
    if (there >= 0) {
      close(there);
    }
    output.status = OutputStatus::OPENED;
    output.bytes = std::make_unique<FileSink>(descriptor);
    return output;
  }
  // A directory that takes no new name, with a file in it that may be
  // written: that file is written as before.
  if (found == Found::REGULAR_FILE && (failure == EACCES || failure == EPERM)) {
    return emptied_in_place(there);
  }
  if (there >= 0) {
    close(there);
  }
  return output;
}

bool NewFile::put_in_place(const std::string& path) {
  if (rename(name_.c_str(), path.c_str()) != 0) {
    return false;
  }
  name_.clear();
  return true;
}

void NewFile::remove() {
  if (!name_.empty()) {
    unlink(name_.c_str());
    name_.clear();
  }
}

bool is_same_existing_file(const std::string& first, const std::string& second) {
  struct stat a;
  struct stat b;
  return stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

}  // namespace vodiv
