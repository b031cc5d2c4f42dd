// Names are handed to the system as the bytes typed, in the ANSI code page,
// and never converted.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

#include "host/files.h"
#include "host/signals.h"

namespace vodiv {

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
    const DWORD asked = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD got = 0;
    if (!ReadFile(handle_, data, asked, &got, nullptr)) {
      return {0, true};
    }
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
    while (left > 0) {
      if (interrupted()) {
        return false;
      }
      const DWORD asked = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
      DWORD written = 0;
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
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

FileIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// What lies at the intermediate file's path.
enum class Found : uint8_t { NOTHING, REGULAR_FILE, DEVICE, SOURCE, OTHER };

Found what_is_there(HANDLE handle, const FileIdentity& source) {
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_CHAR) {
    return Found::DEVICE;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (type != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info)) {
    return Found::OTHER;
  }
  const FileIdentity identity = identity_of(info);
  return identity.volume == source.volume && identity.index == source.index ? Found::SOURCE
                                                                            : Found::REGULAR_FILE;
}

OutputFile written_in_place(HANDLE handle) {
  OutputFile output;
  output.status = OutputStatus::OPENED;
  output.bytes = std::make_unique<FileSink>(handle);
  return output;
}

// The path up to its last separator, read in the ANSI code page, so that a
// second byte 0x5C of a double-byte character is not taken for one.
std::string_view directory_of(std::string_view path) {
  size_t end = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (c == '\\' || c == '/' || c == ':') {
      end = i + 1;
    } else if (IsDBCSLeadByte(static_cast<BYTE>(c)) && i + 1 < path.size() &&
               static_cast<BYTE>(path[i + 1]) >= 0x40) {
      ++i;
    }
  }
  return path.substr(0, end);
}

// A new file in the folder of `path`, with a name that no file had; the
// folder's permissions apply, as for any new file. INVALID_HANDLE_VALUE
// with `failure` set to the reason when it cannot be made.
HANDLE create_beside(const std::string& path, NewFile& beside, DWORD& failure) {
  constexpr unsigned kAttempts = 64;
  LARGE_INTEGER counter = {};
  QueryPerformanceCounter(&counter);
  const uint64_t seed = (static_cast<uint64_t>(GetCurrentProcessId()) << 40) ^
                        static_cast<uint64_t>(counter.QuadPart);
  for (unsigned attempt = 0; attempt < kAttempts; ++attempt) {
    std::string name = new_file_name(directory_of(path), seed, attempt);
    const HANDLE handle = CreateFileA(name.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      beside = NewFile(std::move(name));
      return handle;
    }
    failure = GetLastError();
    if (failure != ERROR_FILE_EXISTS && failure != ERROR_ALREADY_EXISTS) {
      return INVALID_HANDLE_VALUE;
    }
  }
  return INVALID_HANDLE_VALUE;
}

// Names are typed in the ANSI code page; MoveFileExW is given them as the
// system itself reads them.
std::wstring wide_name(const std::string& name) {
  const int size =
      MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) {
    MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide.data(), size);
  }
  return wide;
}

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
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(handle);
    return {};
  }
  return {std::make_unique<FileSource>(handle), identity_of(info),
          (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow};
}

OutputFile create_output_file(const std::string& path, const FileIdentity& source) {
  // Opened without being created or emptied, to learn what lies there and
  // whether it may be written, as the file there would have to be.
  OutputFile output;
  const HANDLE there = CreateFileA(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  if (there == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND) {
    return output;
  }
  const Found found = there == INVALID_HANDLE_VALUE ? Found::NOTHING : what_is_there(there, source);
  if (found == Found::DEVICE) {
    return written_in_place(there);
  }
  if (found == Found::SOURCE || found == Found::OTHER) {
    CloseHandle(there);
    output.status = found == Found::SOURCE ? OutputStatus::SAME_FILE : OutputStatus::NOT_OPENED;
    return output;
  }
  DWORD failure = 0;
  const HANDLE handle = create_beside(path, output.beside, failure);
  if (handle != INVALID_HANDLE_VALUE) {
    if (there != INVALID_HANDLE_VALUE) {
      CloseHandle(there);
    }
    output.status = OutputStatus::OPENED;
    output.bytes = std::make_unique<FileSink>(handle);
    return output;
  }
  // A folder that takes no new file, with a file in it that may be
  // written: that file is written as before, since it may be.
  if (found == Found::REGULAR_FILE && failure == ERROR_ACCESS_DENIED && SetEndOfFile(there)) {
    return written_in_place(there);
  }
  if (there != INVALID_HANDLE_VALUE) {
    CloseHandle(there);
  }
  return output;
}

bool NewFile::put_in_place(const std::string& path) {
  if (!MoveFileExW(wide_name(name_).c_str(), wide_name(path).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return false;
  }
  name_.clear();
  return true;
}

void NewFile::remove() {
  if (!name_.empty()) {
    DeleteFileA(name_.c_str());
    name_.clear();
  }
}

bool is_same_existing_file(const std::string& first, const std::string& second) {
  BY_HANDLE_FILE_INFORMATION info[2];
  const std::string* paths[2] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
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
  return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
         info[0].nFileIndexHigh == info[1].nFileIndexHigh &&
         info[0].nFileIndexLow == info[1].nFileIndexLow;
}

}  // namespace vodiv
