#pragma once

#include <string>
#include <vector>

namespace vodiv {

// Runs the compiler zrk and waits for it; meanwhile Ctrl-C and its kin stop
// only the compiler. It is looked up as the system's own command search
// does, and each word reaches it as one argument that no shell splits or
// expands. Returns 0 on success, -1 when it cannot be started, its exit
// status otherwise (128 + the signal number when a signal ended it).
int run_compiler(const std::string& output_name, const std::string& second_name,
                 const std::vector<std::string>& compiler_options);

}  // namespace vodiv
