/*
 * Sorts the arguments in one pass into file names, options the tool obeys and options for the
 * compiler. Between D and S the later one wins, because each sets both flags.
 */
#include "driver/command_line.h"

namespace vodiv {

namespace {

bool is_option(std::string_view argument, SlashRule rule) {
  if (argument.empty()) {
    return false;
  }
  if (argument[0] == '-') {
    return true;
  }
  // Under SHORT_ONLY "/D" is an option, but "/home" is a file name.
  return argument[0] == '/' && (rule == SlashRule::ALWAYS_OPTION || argument.size() <= 2);
}

}  // namespace

CommandLine read_command_line(const std::vector<std::string_view>& arguments, SlashRule rule) {
  CommandLine line;
  for (std::string_view argument : arguments) {
    if (!is_option(argument, rule)) {
      if (!line.source_seen) {
        line.source_name = argument;
        line.source_seen = true;
      } else {
        // A third name replaces the second.
        line.second_name = argument;
      }
      continue;
    }
    // A lone "-" has no letter and goes to the compiler.
    const char letter = argument.size() > 1 ? argument[1] : '\0';
    if (letter == '?') {
      line.usage_requested = true;
      return line;
    }
    if (letter == 'D' || letter == 'd') {
      line.delete_intermediate = true;
      line.call_compiler = true;
    } else if (letter == 'S') {
      line.call_compiler = false;
      line.delete_intermediate = false;
    } else {
      line.compiler_options.emplace_back(argument);
    }
  }
  return line;
}

}  // namespace vodiv
