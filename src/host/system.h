#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "diag/report.h"

namespace vodiv {

// True where absolute paths begin with '/', so '/' cannot always mark an option.
bool slash_starts_paths();

// UTF-8 when the locale's character set is UTF-8, else Shift_JIS.
Charset console_charset();

// The tool's own Shift_JIS texts in UTF-8; unchanged if the system cannot convert them.
std::string shift_jis_to_utf8(std::string_view text);

// The source, opened for binary reading; null when it is missing, unreadable
// or not a regular file (a directory, say).
std::FILE* open_source_file(const std::string& path);

// The intermediate file, created or emptied for binary writing; null on failure.
std::FILE* create_output_file(const std::string& path);

// True only when both paths exist and name the same file (a link, say).
bool is_same_existing_file(const std::string& first, const std::string& second);

// Deletes a file by name; a failure is not reported.
void remove_file(const std::string& path);

// Closes a stream; false when the close (and its final write) failed.
bool close_file(std::FILE* file);

// Hands everything written to the console to the system, so that it comes
// before whatever a started program writes.
void flush_console();

// Runs the compiler zrk and waits for it. Each word reaches it intact and no
// shell sees it. Returns 0 on success, -1 when it cannot be started, its exit
// status otherwise (128 + the signal number when a signal ended it).
int run_compiler(const std::string& output_name, const std::string& second_name,
                 const std::vector<std::string>& compiler_options);

}  // namespace vodiv
