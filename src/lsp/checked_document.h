#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "check/check_file.h"
#include "lsp/document_text.h"

namespace vodiv {

struct PlacedDiagnostic {
  DiagnosticRecord record;
  Range range;
};

struct PlacedExpansion {
  ExpansionNote note;
  Range range;  // the construct as written
};

// What the conversion found in an editor's text, in the editor's positions.
struct CheckedDocument {
  std::vector<PlacedDiagnostic> diagnostics;
  std::vector<PlacedExpansion> expansions;  // in file order
};

// Converts the text as vodiv -S would convert the file that holds it.
CheckedDocument check_document(const std::string& name, std::string_view utf8_text,
                               PositionEncoding encoding);

// The expansions whose construct holds the position, or touches the range.
const PlacedExpansion* expansion_at(const CheckedDocument& document, Position position);
std::vector<const PlacedExpansion*> expansions_touching(const CheckedDocument& document,
                                                        const Range& range);

}  // namespace vodiv
