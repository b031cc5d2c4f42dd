#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vodiv {

// Whether a byte begins a double-byte character in the code page that the
// command line is written in. The byte after such a byte belongs to it and
// is never taken for a quote, a backslash or a space.
using LeadByteTest = bool (*)(char byte);

// The command line that starts `program` with `words` as its arguments on
// Windows: the program's path in quotes as argument zero, then each word
// quoted so that the C runtime's splitting of a command line gives it back
// unchanged. The path may hold no '"', as no Windows path can.
std::string program_command_line(std::string_view program,
                                 const std::vector<std::string_view>& words,
                                 LeadByteTest is_lead_byte);

// The command line that has the command interpreter run the batch file
// `batch` with `words`, each of which reaches the batch file as one
// argument that no variable is expanded in. Nothing when a word holds a
// line break or a NUL, or a path a '"', which cannot be passed safely.
std::optional<std::string> batch_command_line(std::string_view interpreter, std::string_view batch,
                                              const std::vector<std::string_view>& words,
                                              LeadByteTest is_lead_byte);

}  // namespace vodiv
