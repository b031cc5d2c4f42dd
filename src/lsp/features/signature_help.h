#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "diag/messages.h"
#include "lsp/document/checked_document.h"

namespace vodiv {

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
