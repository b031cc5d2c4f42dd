#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "diag/diagnostics.h"
#include "host/byte_io.h"
#include "mml/settings.h"

namespace vodiv {

// An expanded construct, kept with its line so that it can be explained later.
struct ExpansionNote {
  uint64_t line_number = 0;
  std::string line;  // the whole source line, with its line feed if it has one
  size_t column = 0;
  size_t end_column = 0;
  std::string expansion;  // the bytes written in the construct's place
  FileSettings settings;  // the settings it was expanded with
};

using CheckItem = std::variant<DiagnosticRecord, ExpansionNote>;

// What one file gave, in file order.
struct CheckedFile {
  std::string name;  // as given
  std::vector<CheckItem> items;
};

// Converts the source as vodiv -S does, into nothing, and keeps every
// diagnostic and, when asked, every expansion, for a caller that needs them
// all at once (the language server). Columns are bytes of the line.
CheckedFile check_source(const std::string& name, ByteSource& source, bool with_expansions);

}  // namespace vodiv
