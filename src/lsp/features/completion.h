#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diag/messages.h"
#include "lsp/document/checked_document.h"

namespace vodiv {

// A brace construct offered as a snippet, its placeholders in the
// editor's snippet syntax.
struct BraceSnippet {
  std::string_view label;
  std::string_view snippet;
  std::string_view detail;
  std::string_view documentation;
};

struct BraceCompletion {
  Range replaced;  // the '{' typed, and a '}' the editor closed it with
  std::vector<BraceSnippet> snippets;
};

// The bend and the continuous form, when the character before the
// position is a '{' in a part's MML; none elsewhere.
std::optional<BraceCompletion> brace_completion(const CheckedDocument* document, Position position,
                                                MessageLanguage language);

}  // namespace vodiv
