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

// A pipe, a FIFO or a character device by name (standard input as
// /dev/stdin, a process substitution), opened to be read to its end as
// standard input is; opening a FIFO waits for its writer. Null for any
// other file, for one that cannot be opened, and on Windows.
std::unique_ptr<ByteSource> open_stream_file(const std::string& path);

// NO_ROOM: the system has no room for a new file (no space, no inode,
// the quota spent).
enum class OutputStatus : uint8_t { OPENED, SAME_FILE, NOT_OPENED, NO_ROOM };

// How a finished text took the intermediate file's name: REFUSED when the
// name may not be replaced (a mount point, a sticky directory), FAILED when
// the system failed while doing it (no space, an I/O error).
enum class PlaceStatus : uint8_t { PLACED, REFUSED, FAILED };

// What becomes of the text written once it is finished: it takes the
// intermediate file's name. Gone before that, it leaves the name as it was
// and nothing else behind.
class Replacement {
 public:
  virtual ~Replacement() = default;
  virtual PlaceStatus put_in_place() = 0;
  // The file that holds the text, by which a later deletion knows it.
  FileIdentity written;
};

struct OutputFile {
  OutputStatus status = OutputStatus::NOT_OPENED;
  // Declared first so that it goes last: what is written is closed first.
  std::unique_ptr<Replacement> replacement;  // none for a device, written as it is
  std::unique_ptr<ByteSink> bytes;           // set when OPENED
};

// What a test may choose of how the intermediate file is made.
struct OutputChoices {
  uint64_t seed = 0;  // picks the names drawn for new files
  // A new file with no name until it is finished, where the system has them.
  bool unnamed = true;
  // Where a text to be copied over a file in place waits; "" for the
  // system's temporary directory.
  std::string staging_directory;
  // False as where a file of no name can be given one neither by its
  // descriptor nor through /proc: its text is then copied to a named file.
  bool linkable = true;
};

// The intermediate file, opened for binary writing. Whatever lies at the
// path is looked at first, opened for writing but not emptied: the source
// itself is SAME_FILE, whichever name led to it; a file that may not be
// written, a directory or a pipe is NOT_OPENED, found without waiting. A
// device is written as it is, through a link too. Otherwise a new file is
// made beside it, with the permissions (and as root the owner) of the file
// it replaces, and the path keeps what it had until that file is put in
// place. Only where the file there may be written but the directory takes
// no new file, or would not let this user replace it (a sticky one), is that
// file written in place: the text waits in a temporary file and is copied
// over once finished, and a link (symbolic, or a file of several names) is
// refused instead.
OutputFile create_output_file(const std::string& path, const FileIdentity& source,
                              const OutputChoices& choices);
// The same with this run's choices: names drawn from the time and process.
OutputFile create_output_file(const std::string& path, const FileIdentity& source);

// Puts what was written in place of the path, once it is finished. PLACED
// as well for a device, which is written as it is.
inline PlaceStatus put_output_in_place(OutputFile& output) {
  return output.replacement == nullptr ? PlaceStatus::PLACED : output.replacement->put_in_place();
}

// The file a finished output left at its name; none for a device.
inline FileIdentity written_file(const OutputFile& output) {
  return output.replacement == nullptr ? FileIdentity{} : output.replacement->written;
}

// The name of a new file beside others, in a directory given as a path
// prefix ("" or ending in a separator): "vodiv-", eight letters or digits
// that the seed and the attempt pick, ".tmp". Another attempt gives
// another name, for when the first is taken. Shared by both halves of this
// layer.
std::string new_file_name(std::string_view directory, uint64_t seed, unsigned attempt);

// True only when both paths exist and name the same file (a link, say).
bool is_same_existing_file(const std::string& first, const std::string& second);

// Deletes the file at the path only while it is still the one given, so
// that a file another run put there since is kept; a failure is not
// reported.
void remove_file_if_still(const std::string& path, const FileIdentity& identity);

}  // namespace vodiv
