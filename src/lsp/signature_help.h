#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "brace/suffix_limits.h"
#include "diag/messages.h"
#include "lsp/checked_document.h"

namespace vodiv {

// A construct of the document read again where it stands, with the settings
// it was read with.
struct PlacedConstruct {
  std::string line;  // the tool's line
  size_t brace = 0;  // its '{' in the line
  Position brace_at;
  FileSettings settings;
  SuffixLimits limits;
};

// The editor's position of a byte of the construct: every byte from its
// '{' to the end of its suffix is a character of its own.
Position construct_position(const PlacedConstruct& construct, size_t column);

// Reads again the construct that the diagnostic concerns; none when it
// concerns no readable construct or its settings are unknown.
std::optional<PlacedConstruct> construct_of(const CheckedDocument& document,
                                            const PlacedDiagnostic& diagnostic);

struct SignatureParameter {
  std::string label;
  std::string documentation;
};

struct SignatureAnswer {
  std::string label;
  std::string documentation;
  std::vector<SignatureParameter> parameters;
  size_t active_parameter = 0;
};

// The signature of the suffix that holds the position, from just after its
// '}' to just after its last byte; none elsewhere.
std::optional<SignatureAnswer> signature_help_answer(const CheckedDocument* document,
                                                     Position position, MessageLanguage language);

}  // namespace vodiv
