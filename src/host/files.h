#pragma once

#include <cstdint>
#include <memory>
#include <string>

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

struct OutputFile {
  OutputStatus status = OutputStatus::NOT_OPENED;
  std::unique_ptr<ByteSink> bytes;  // set when OPENED
  bool regular_file = false;        // a file on disk, not a device
};

// The intermediate file, opened for binary writing. Whatever lies at the
// path is opened first and looked at, and only a regular file that is not
// the source is then emptied: the source itself is SAME_FILE and is left as
// it is, whichever name led to it. A device is written as it is; anything
// else (a pipe, say) is NOT_OPENED, found without waiting.
OutputFile create_output_file(const std::string& path, const FileIdentity& source);

// True only when both paths exist and name the same file (a link, say).
bool is_same_existing_file(const std::string& first, const std::string& second);

// Deletes a file by name; a failure is not reported.
void remove_file(const std::string& path);

}  // namespace vodiv
