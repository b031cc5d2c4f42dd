// Names are handed to the system as the bytes typed, in the ANSI code page,
// and never converted.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

#include "host/files.h"
#include "host/handle_windows.h"
#include "host/signals.h"

namespace vodiv {

// Opens source files for reading on Windows, wraps handles as byte sources and sinks, and tells
// whether two names lead to one file. The identity open_source_file returns is what the
// intermediate file's code compares with the file at the output path, so that a source is not
// overwritten. Each wrapper owns its handle, and both look at interrupted() before each block and
// report it as a failure.
FileIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& info) {
  // Widened before the shift, since the halves are 32 bits wide: high 1 and low 2 give
  // 0x100000002.
  return {info.dwVolumeSerialNumber,
          (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

namespace {

// A file read as it is, with no buffer of its own in between: the text
// reader already reads in large blocks.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(HANDLE handle) : handle_(handle) {}
  ~FileSource() override { CloseHandle(handle_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  ReadResult read(char* data, size_t size) override {
    if (interrupted()) {
      return {0, true};
    }
    // A DWORD cannot hold every size_t, so one call asks for at most 1 GiB; the caller gets a
    // short read and asks again.
    const DWORD asked = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD got = 0;
    if (!ReadFile(handle_, data, asked, &got, nullptr)) {
      return {0, true};
    }
    // At the end of the file ReadFile succeeds with no bytes, so the end is {0, false} and a
    // failure {0, true}.
    return {got, false};
  }

 private:
  HANDLE handle_;
};

// A file written in the blocks it is given; finish() closes it.
class FileSink final : public ByteSink {
 public:
  explicit FileSink(HANDLE handle) : handle_(handle) {}
  ~FileSink() override {
    if (handle_ != INVALID_HANDLE_VALUE) {
      CloseHandle(handle_);
    }
  }
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  bool write(std::string_view bytes) override {
    const char* data = bytes.data();
    size_t left = bytes.size();
    // 2.5 GiB goes out as 1, 1 and 0.5 GiB; empty input succeeds without a call.
    while (left > 0) {
      if (interrupted()) {
        return false;
      }
      const DWORD asked = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
      DWORD written = 0;
      // A success that wrote nothing counts as a failure, or the loop would never end.
      if (!WriteFile(handle_, data, asked, &written, nullptr) || written == 0) {
        return false;
      }
      data += written;
      left -= written;
    }
    return true;
  }

  bool finish() override {
    const bool closed = CloseHandle(handle_) != 0;
    // Marked as closed even when closing failed, so that the destructor does not close it again.
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

}  // namespace

bool slash_starts_paths() {
  return false;
}

SourceFile open_source_file(const std::string& path) {
  const HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return {};
  }
  // A device such as CON would wait for the keyboard instead of ending, and
  // a pipe may never end.
  BY_HANDLE_FILE_INFORMATION info;
  // The type is asked first, and info is read only once the second call has filled it.
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(handle);
    return {};
  }
  return {std::make_unique<FileSource>(handle), identity_of(info),
          (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow};
}

std::unique_ptr<ByteSource> open_stream_file(const std::string&) {
  return nullptr;
}

std::unique_ptr<ByteSink> make_file_sink(HANDLE handle) {
  return std::make_unique<FileSink>(handle);
}

bool is_same_existing_file(const std::string& first, const std::string& second) {
  BY_HANDLE_FILE_INFORMATION info[2];
  const std::string* paths[2] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    // Asks for attributes only, not the contents; the backup flag lets directories be opened too.
    const HANDLE handle = CreateFileA(paths[i]->c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      return false;
    }
    const BOOL known = GetFileInformationByHandle(handle, &info[i]);
    CloseHandle(handle);
    if (!known) {
      return false;
    }
  }
  // An index is unique only within its volume, so both must match; two hard links to one file
  // compare equal.
  return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
         info[0].nFileIndexHigh == info[1].nFileIndexHigh &&
         info[0].nFileIndexLow == info[1].nFileIndexLow;
}

}  // namespace vodiv
