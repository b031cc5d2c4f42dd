#pragma once

#include "diag/messages.h"
#include "lsp/document/checked_document.h"
#include "lsp/protocol/protocol.h"

namespace vodiv {

// The JSON results of the requests about a whole document, each produced in
// pieces; none (null) when the document is not open gives an empty one.
// The outline and the folding are read once, when asked for; the tokens
// are read again each time the result is produced.
TextProducer semantic_tokens_result(const CheckedDocument* document);
TextProducer document_symbols_result(const CheckedDocument* document, MessageLanguage language);
TextProducer folding_ranges_result(const CheckedDocument* document);

}  // namespace vodiv
