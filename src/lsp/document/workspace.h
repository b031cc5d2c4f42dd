#pragma once

#include <map>
#include <string>

#include "lsp/document/checked_document.h"
#include "lsp/protocol/protocol.h"

namespace vodiv {

// The open documents, each with its text and what its last check found.
class Workspace {
 public:
  struct Document {
    long long version = 0;
    // A whole text sent in a change, in UTF-8, with the edits after it,
    // until it is checked; the checked document keeps the text after that.
    std::string text;
    CheckedDocument checked;
    bool stale = false;  // `text` holds a text not yet checked
  };

  void set_encoding(PositionEncoding encoding) { encoding_ = encoding; }

  // Checks the text in place of the document's last version, which is let
  // go of first.
  const Document& open(const std::string& uri, std::string utf8_text, long long version);
  // Applies the changes in order, their texts taken: an edit of a text that
  // was checked is checked again where it changes what was found; a whole
  // text lets go of what was found, and is checked whole when asked to. None
  // for a document that is not open, unless a change gives the whole text.
  const Document* change(DocumentChanges& changes, bool check);
  void close(const std::string& uri);
  const CheckedDocument* find(const std::string& uri) const;

 private:
  PositionEncoding encoding_ = PositionEncoding::UTF16;
  std::map<std::string, Document> documents_;
};

}  // namespace vodiv
