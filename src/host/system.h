#pragma once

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

// The source, opened for binary reading; null when it is missing, unreadable
// or not a regular file (a directory, say).
std::unique_ptr<ByteSource> open_source_file(const std::string& path);

// The intermediate file, created or emptied for binary writing; null on failure.
std::unique_ptr<ByteSink> create_output_file(const std::string& path);

// True only when both paths exist and name the same file (a link, say).
bool is_same_existing_file(const std::string& first, const std::string& second);

// Deletes a file by name; a failure is not reported.
void remove_file(const std::string& path);

// Runs the compiler zrk and waits for it. Each word reaches it intact and no
// shell sees it. Returns 0 on success, -1 when it cannot be started, its exit
// status otherwise (128 + the signal number when a signal ended it).
int run_compiler(const std::string& output_name, const std::string& second_name,
                 const std::vector<std::string>& compiler_options);

}  // namespace vodiv
