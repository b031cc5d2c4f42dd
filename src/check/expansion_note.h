#pragma once

#include <cstdint>
#include <string>

#include "mml/settings.h"

namespace vodiv {

// An expanded construct, kept with its line so that it can be explained
// later (the server's hover). Columns are bytes of the line.
struct ExpansionNote {
  uint64_t line_number = 0;
  std::string line;  // the whole source line, with its line feed if it has one
  size_t column = 0;
  size_t end_column = 0;
  std::string expansion;  // the bytes written in the construct's place
  FileSettings settings;  // the settings it was expanded with
};

}  // namespace vodiv
