#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "diag/messages.h"
#include "lsp/document/checked_document.h"
#include "lsp/features/completion.h"
#include "lsp/features/construct_answers.h"
#include "lsp/features/signature_help.h"
#include "lsp/protocol/encoding.h"

namespace vodiv {

// The JSON of each answer, written the one way (protocol/encoding.h). A
// result that may be long is produced in pieces; the requests about a
// whole document give an empty one for a document that is not open (null).

std::string capabilities_result(PositionEncoding encoding, std::string_view version);
std::string hover_result(const std::optional<HoverAnswer>& answer);
std::string signature_help_result(const std::optional<SignatureAnswer>& answer);
std::string completion_result(const std::optional<BraceCompletion>& completion);
TextProducer inlay_hints_result(const CheckedDocument* document, const Range& range);
TextProducer code_actions_result(const CheckedDocument* document, const Range& range,
                                 const std::string& uri, MessageLanguage language);
// The outline and the folding are read once, when asked for; the tokens
// are read again each time the result is produced.
TextProducer semantic_tokens_result(const CheckedDocument* document);
TextProducer document_symbols_result(const CheckedDocument* document, MessageLanguage language);
TextProducer folding_ranges_result(const CheckedDocument* document);

// The params of a publishDiagnostics: none for a document that was closed.
struct PublishedDiagnostics {
  std::string uri;
  const long long* version = nullptr;
  const std::deque<PlacedDiagnostic>* diagnostics = nullptr;
  MessageLanguage language = MessageLanguage::ENGLISH;
};
TextProducer diagnostics_params(const PublishedDiagnostics& published);

}  // namespace vodiv
