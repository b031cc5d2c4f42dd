#include "lsp/document/workspace.h"

#include <utility>

namespace vodiv {

const Workspace::Document& Workspace::open(const std::string& uri, std::string utf8_text,
                                           long long version) {
  documents_.erase(uri);
  Document document;
  document.version = version;
  document.checked = CheckedDocument::check(uri, std::move(utf8_text), encoding_);
  return documents_.insert_or_assign(uri, std::move(document)).first->second;
}

void Workspace::close(const std::string& uri) {
  documents_.erase(uri);
}

const CheckedDocument* Workspace::find(const std::string& uri) const {
  const auto found = documents_.find(uri);
  return found == documents_.end() ? nullptr : &found->second.checked;
}

}  // namespace vodiv
