#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/byte_io.h"

namespace vodiv {

// True where absolute paths begin with '/', so '/' cannot always mark an option.
bool slash_starts_paths();

// Shift_JIS text in UTF-8; unchanged if the system cannot convert it.
std::string shift_jis_to_utf8(std::string_view text);

// Shift_JIS text in UTF-8 for showing it: each byte that does not begin a
// character that decodes becomes U+FFFD, so the result is always valid UTF-8.
std::string shift_jis_to_utf8_replacing(std::string_view text);

// Puts the null device on each standard stream that is closed, so that no
// file opened later takes its number and receives what is meant for the
// console. Called before anything else is opened.
void open_missing_standard_streams();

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

// While one lives, SIGINT, SIGTERM and SIGHUP (Ctrl-C and Ctrl-Break on
// Windows) no longer end the process: the first of them is recorded, and
// from then on the files of this layer fail every read and write and the
// console stays silent, so a conversion stops at its next block without a
// misleading report. A signal ignored when the tool started stays ignored.
// Only one may live at a time.
class Interruptions {
 public:
  Interruptions();
  ~Interruptions();
  Interruptions(const Interruptions&) = delete;
  Interruptions& operator=(const Interruptions&) = delete;

  // The signal recorded, or 0.
  int caught() const;

 private:
  struct Previous;
  std::unique_ptr<Previous> previous_;
};

// Ends the process as the signal would have ended it had it not been caught.
[[noreturn]] void end_by_signal(int signal);

// Runs the compiler zrk and waits for it; meanwhile Ctrl-C and its kin stop
// only the compiler. It is looked up as the system's own command search
// does, and each word reaches it as one argument that no shell splits or
// expands. Returns 0 on success, -1 when it cannot be started, its exit
// status otherwise (128 + the signal number when a signal ended it).
int run_compiler(const std::string& output_name, const std::string& second_name,
                 const std::vector<std::string>& compiler_options);

}  // namespace vodiv
