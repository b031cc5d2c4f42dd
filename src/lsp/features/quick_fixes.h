#pragma once

#include <functional>
#include <string>

#include "diag/messages.h"
#include "lsp/document/checked_document.h"

namespace vodiv {

// A new suffix for a construct that fails, worked out from its figures.
struct QuickFix {
  const PlacedDiagnostic* diagnostic = nullptr;  // the fault it removes
  Range range;                                   // the suffix it replaces
  std::string new_text;
  std::string title;
};

// The fixes of each delay too long (207), speed too slow (208) and rate too
// large (209) whose construct the range touches: the nearest value of a
// field that converts. Each is offered only once the construct's line, with
// the new suffix, converts from the state carried into the line.
void visit_quick_fixes(const CheckedDocument* document, const Range& range,
                       MessageLanguage language, const std::function<void(const QuickFix&)>& visit);

}  // namespace vodiv
