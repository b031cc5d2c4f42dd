#pragma once

#include <cstddef>
#include <cstdint>

#include "lsp/document/checked_document.h"
#include "scanner/lexical_spans.h"

namespace vodiv {

// Reads the document's text again, line by line as the conversion reads
// it, and hands each line with its lexical spans to `sink`; a command or
// construct with an error of the document's ends what its line says, as it
// ends the conversion's reading of the line. Nothing of it is kept: what an
// answer needs is worked out as the lines go by.
void visit_spanned_lines(const CheckedDocument& document, const SpannedLineSink& sink);

// The bytes of a line before its feed.
inline size_t content_end(const SpannedLine& line) {
  return !line.text.empty() && line.text.back() == '\n' ? line.text.size() - 1 : line.text.size();
}

}  // namespace vodiv
