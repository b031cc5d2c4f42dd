#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "host/byte_io.h"

namespace vodiv {

// True where absolute paths begin with '/', so '/' cannot always mark an option.
bool slash_starts_paths();

// Which file an open file is, whatever name it was opened by.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
};

struct SourceFile {
  // Null when the source is missing, unreadable or not a regular file (a
  // directory, a device, a pipe); finding that out never waits.
  std::unique_ptr<ByteSource> bytes;
  FileIdentity identity;
  uint64_t size = 0;  // in bytes, as it was when opened
};

// The source, opened for binary reading.
SourceFile open_source_file(const std::string& path);

enum class OutputStatus : uint8_t { OPENED, SAME_FILE, NOT_OPENED };

// A file this run created beside the intermediate file, known by its name
// alone. It is removed when this ends unless it was put in place first, so
// a clean-up never touches a name that another run may have filled.
class NewFile {
 public:
  NewFile() = default;
  explicit NewFile(std::string name) : name_(std::move(name)) {}
  ~NewFile() { remove(); }
  NewFile(NewFile&& other) noexcept : name_(std::move(other.name_)) { other.name_.clear(); }
  NewFile& operator=(NewFile&& other) noexcept {
    if (this != &other) {
      remove();
      name_ = std::move(other.name_);
      other.name_.clear();
    }
    return *this;
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  bool exists() const { return !name_.empty(); }
  // Renames it over `path`, which is then this file whatever it was before
  // (a file, a link); false when the system refuses, and it stays ours.
  bool put_in_place(const std::string& path);
  void remove();

 private:
  std::string name_;
};

struct OutputFile {
  OutputStatus status = OutputStatus::NOT_OPENED;
  // Declared first so that it goes last: the file is closed before it is removed.
  NewFile beside;                   // what is written, unless a device is written in place
  std::unique_ptr<ByteSink> bytes;  // set when OPENED
};

// The intermediate file, opened for binary writing. Whatever lies at the
// path is looked at first, opened for writing but not emptied: the source
// itself is SAME_FILE, whichever name led to it; a file that may not be
// written, a directory or a pipe is NOT_OPENED, found without waiting. A
// device is written as it is. Otherwise a new file is created beside it,
// with a name no one else has, and the path keeps what it had until that
// file is put in place. Only where the file there may be written but the
// directory takes no new file, or would not let this user replace it (a
// sticky one), is that file emptied and written instead, as the one way.
OutputFile create_output_file(const std::string& path, const FileIdentity& source);

// Puts what was written in place of the path, once it is finished. True as
// well for a file written in place, which is there already.
inline bool put_output_in_place(OutputFile& output, const std::string& path) {
  return !output.beside.exists() || output.beside.put_in_place(path);
}

// The name of a new file beside others, in a directory given as a path
// prefix ("" or ending in a separator): "vodiv-", eight letters or digits
// that the seed and the attempt pick, ".tmp". Another attempt gives
// another name, for when the first is taken. Shared by both halves of this
// layer.
std::string new_file_name(std::string_view directory, uint64_t seed, unsigned attempt);

// True only when both paths exist and name the same file (a link, say).
bool is_same_existing_file(const std::string& first, const std::string& second);

// Deletes a file by name; a failure is not reported.
void remove_file(const std::string& path);

}  // namespace vodiv
