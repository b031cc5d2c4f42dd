#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "brace/suffix_limits.h"
#include "lsp/document/checked_document.h"

namespace vodiv {

// A construct of the document read again where it stands, with the settings
// it was read with.
struct PlacedConstruct {
  std::string line;  // the tool's line
  size_t brace = 0;  // its '{' in the line
  Position brace_at;
  FileSettings settings;  // in force at the construct
  CarriedState carried;   // into its line, for converting the line again
  SuffixLimits limits;
};

// Reads the construct whose '{' stands at `brace` of the tool's line; none
// when the '{' starts no construct or its bytes do not read as one.
std::optional<PlacedConstruct> read_construct(std::string line, size_t brace, Position brace_at,
                                              const FileSettings& settings);

// Reads again the construct that the diagnostic concerns; none when it
// concerns no readable construct or its settings are unknown.
std::optional<PlacedConstruct> construct_of(const CheckedDocument& document,
                                            const PlacedDiagnostic& diagnostic);

// The editor's position of a byte of the construct: every byte from its
// '{' to the end of its suffix is a character of its own.
Position construct_position(const PlacedConstruct& construct, size_t column);

}  // namespace vodiv
