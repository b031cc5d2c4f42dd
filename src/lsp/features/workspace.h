#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diag/messages.h"
#include "lsp/document/checked_document.h"
#include "lsp/document/document_text.h"

namespace vodiv {

// The open documents, each with what its last check found, and the answers
// to the editor's questions about them, in the editor's positions. Nothing
// here knows of JSON.
class Workspace {
 public:
  struct Document {
    long long version = 0;
    CheckedDocument checked;
  };

  void set_encoding(PositionEncoding encoding) { encoding_ = encoding; }

  // Checks the text, which is let go of once read, in place of the
  // document's last version; the last version is let go of first.
  const Document& open(const std::string& uri, std::string utf8_text, long long version);
  void close(const std::string& uri);
  const CheckedDocument* find(const std::string& uri) const;

 private:
  PositionEncoding encoding_ = PositionEncoding::UTF16;
  std::map<std::string, Document> documents_;
};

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
