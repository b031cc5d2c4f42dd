#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vodiv {

struct CommandLine {
  std::string source_name;
  std::string second_name;
  // Options the tool does not act on, each handed to the compiler as one word.
  std::vector<std::string> compiler_options;
  bool call_compiler = true;
  bool delete_intermediate = false;
  bool source_seen = false;
  bool usage_requested = false;
};

// Where absolute paths begin with '/', a longer argument that begins with it
// is a file name, not an option.
enum class SlashRule { ALWAYS_OPTION, SHORT_ONLY };

// Walks the arguments (without the program name) left to right; a "?"
// option ends the walk.
CommandLine read_command_line(const std::vector<std::string_view>& arguments, SlashRule rule);

}  // namespace vodiv
