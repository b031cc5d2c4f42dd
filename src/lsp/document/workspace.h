#pragma once

#include <map>
#include <string>

#include "lsp/document/checked_document.h"

namespace vodiv {

// The open documents, each with what its last check found.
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

}  // namespace vodiv
