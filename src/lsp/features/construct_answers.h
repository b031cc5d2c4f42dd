#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diag/messages.h"
#include "lsp/document/checked_document.h"

namespace vodiv {

// The answers about a document's constructs and the state at a place,
// in the editor's positions; none (null) when the document is not open.
struct HoverAnswer {
  std::string markdown;
  Range range;
};

// A construct's expansion, in UTF-8, and where it stands.
struct ExpansionAnswer {
  Range range;
  std::string text;
};

// The hover at a position: a construct's expansion and figures, or the
// state in force at a note or command of a part's MML; none elsewhere.
std::optional<HoverAnswer> hover_answer(const CheckedDocument* document, Position position,
                                        MessageLanguage language = MessageLanguage::ENGLISH);

// Hands each construct whose end lies in the range to `visit`, in file
// order; one at a time, so that a document's hints are never all held.
void visit_hints(const CheckedDocument* document, const Range& range,
                 const std::function<void(const ExpansionAnswer&)>& visit);

// The constructs the range touches, each with its expansion.
void visit_replacements(const CheckedDocument* document, const Range& range,
                        const std::function<void(const ExpansionAnswer&)>& visit);

}  // namespace vodiv
