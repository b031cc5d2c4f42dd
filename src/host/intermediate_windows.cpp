// How the intermediate file is made, put in place and deleted on Windows:
// a new file beside it that replaces it whole, or, where the folder takes
// no new file, the file there emptied and written. Names are handed to the
// system as the bytes typed, in the ANSI code page.
#include <string>
#include <string_view>
#include <utility>

#include "host/files.h"
#include "host/handle_windows.h"

namespace vodiv {

namespace {

constexpr unsigned kAttempts = 64;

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

bool no_room(DWORD failure) {
  return failure == ERROR_DISK_FULL || failure == ERROR_HANDLE_DISK_FULL;
}

// A new file with a name of its own beside the intermediate file; it is
// deleted unless it was put in place.
class NamedFile final : public Replacement {
 public:
  NamedFile(std::string name, std::string path) : name_(std::move(name)), path_(std::move(path)) {}
  ~NamedFile() override {
    if (!name_.empty()) {
      DeleteFileA(name_.c_str());
    }
  }
  NamedFile(const NamedFile&) = delete;
  NamedFile& operator=(const NamedFile&) = delete;

  PlaceStatus put_in_place() override {
    // A file another program holds open cannot be replaced; that stays a
    // failed write here, as it always was.
    if (!MoveFileExW(wide_name(name_).c_str(), wide_name(path_).c_str(),
                     MOVEFILE_REPLACE_EXISTING)) {
      return PlaceStatus::FAILED;
    }
    name_.clear();
    return PlaceStatus::PLACED;
  }

 private:
  std::string name_;
  std::string path_;
};

// The file there, already written in its place.
class WrittenInPlace final : public Replacement {
 public:
  PlaceStatus put_in_place() override { return PlaceStatus::PLACED; }
};

OutputFile opened_output(std::unique_ptr<Replacement> replacement, HANDLE handle) {
  OutputFile output;
  output.status = OutputStatus::OPENED;
  output.replacement = std::move(replacement);
  output.bytes = make_file_sink(handle);
  return output;
}

OutputFile not_opened(OutputStatus status) {
  OutputFile output;
  output.status = status;
  return output;
}

// A new file in the folder of `path`, with a name that no file had; the
// folder's permissions apply, as for any new file. INVALID_HANDLE_VALUE
// with `failure` set to the reason when it cannot be made.
HANDLE create_beside(const std::string& path, uint64_t seed, std::unique_ptr<Replacement>& made,
                     DWORD& failure) {
  for (unsigned attempt = 0; attempt < kAttempts; ++attempt) {
    std::string name = new_file_name(directory_of(path), seed, attempt);
    const HANDLE handle = CreateFileA(name.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      made = std::make_unique<NamedFile>(std::move(name), path);
      return handle;
    }
    failure = GetLastError();
    if (failure != ERROR_FILE_EXISTS && failure != ERROR_ALREADY_EXISTS) {
      return INVALID_HANDLE_VALUE;
    }
  }
  return INVALID_HANDLE_VALUE;
}

// A file that is the one file at its name: not a link, no other names,
// whose file would be written too.
bool only_file_at(const std::string& path, HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
         GetFileInformationByHandle(handle, &info) && info.nNumberOfLinks == 1;
}

// A folder that takes no new file, with a file in it that may be written:
// that file is emptied and written, as the one way left.
OutputFile written_in_place(const std::string& path, HANDLE there) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!only_file_at(path, there, info) || !SetEndOfFile(there)) {
    CloseHandle(there);
    return not_opened(OutputStatus::NOT_OPENED);
  }
  auto replacement = std::make_unique<WrittenInPlace>();
  replacement->written = identity_of(info);
  return opened_output(std::move(replacement), there);
}

OutputFile written_beside(const std::string& path, HANDLE there, bool file_there,
                          const OutputChoices& choices) {
  DWORD failure = 0;
  std::unique_ptr<Replacement> made;
  const HANDLE handle = create_beside(path, choices.seed, made, failure);
  if (handle == INVALID_HANDLE_VALUE) {
    if (file_there && failure == ERROR_ACCESS_DENIED) {
      return written_in_place(path, there);
    }
    if (there != INVALID_HANDLE_VALUE) {
      CloseHandle(there);
    }
    return not_opened(no_room(failure) ? OutputStatus::NO_ROOM : OutputStatus::NOT_OPENED);
  }
  if (there != INVALID_HANDLE_VALUE) {
    CloseHandle(there);
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(handle, &info)) {
    made->written = identity_of(info);
  }
  return opened_output(std::move(made), handle);
}

uint64_t seed_of_this_run() {
  LARGE_INTEGER counter = {};
  QueryPerformanceCounter(&counter);
  return (static_cast<uint64_t>(GetCurrentProcessId()) << 40) ^
         static_cast<uint64_t>(counter.QuadPart);
}

}  // namespace

OutputFile create_output_file(const std::string& path, const FileIdentity& source,
                              const OutputChoices& choices) {
  // Opened without being created or emptied, to learn what lies there and
  // whether it may be written, as the file there would have to be.
  const HANDLE there = CreateFileA(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  if (there == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND) {
    return not_opened(OutputStatus::NOT_OPENED);
  }
  const Found found = there == INVALID_HANDLE_VALUE ? Found::NOTHING : what_is_there(there, source);
  if (found == Found::DEVICE) {
    return opened_output(nullptr, there);
  }
  if (found == Found::SOURCE || found == Found::OTHER) {
    CloseHandle(there);
    return not_opened(found == Found::SOURCE ? OutputStatus::SAME_FILE : OutputStatus::NOT_OPENED);
  }
  return written_beside(path, there, found == Found::REGULAR_FILE, choices);
}

OutputFile create_output_file(const std::string& path, const FileIdentity& source) {
  OutputChoices choices;
  choices.seed = seed_of_this_run();
  return create_output_file(path, source, choices);
}

void remove_file_if_still(const std::string& path, const FileIdentity& identity) {
  if (identity.index == 0) {
    return;
  }
  // Opened as the name holds it, then deleted through that handle, so the
  // file looked at is the file deleted.
  const HANDLE handle =
      CreateFileA(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(handle, &info) && identity_of(info).volume == identity.volume &&
      identity_of(info).index == identity.index) {
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
  }
  CloseHandle(handle);
}

}  // namespace vodiv
