/*
 * Keeps the open documents by URI and brings them up to date as texts and edits arrive. While a
 * document is stale, its `text` is the current one and edits are spliced in there; otherwise the
 * checked document holds the text and takes the edits. A check moves the text from the one to the
 * other.
 */
#include "lsp/document/workspace.h"

#include <algorithm>
#include <utility>

#include "lsp/document/text_edit.h"

namespace vodiv {

const Workspace::Document& Workspace::open(const std::string& uri, std::string utf8_text,
                                           long long version) {
  // Erased ahead of the check, so that the old text and findings are not held in memory beside the
  // new ones.
  documents_.erase(uri);
  Document& document = documents_[uri];
  document.version = version;
  document.checked = CheckedDocument::check(uri, std::move(utf8_text), encoding_);
  return document;
}

const Workspace::Document* Workspace::change(DocumentChanges& changes, bool check) {
  auto found = documents_.find(changes.uri);
  if (found == documents_.end()) {
    const bool whole = std::any_of(changes.changes.begin(), changes.changes.end(),
                                   [](const TextChange& change) { return change.whole; });
    if (!whole) {
      return nullptr;
    }
    found = documents_.emplace(changes.uri, Document{}).first;
  }
  Document& document = found->second;
  for (TextChange& change : changes.changes) {
    if (change.whole) {
      // What was found belongs to the old text; from here on, later edits in the same list go to
      // `text`.
      document.checked = CheckedDocument{};
      document.stale = true;
      std::string().swap(document.text);
      document.text = std::move(change.text);
    } else if (document.stale) {
      apply_text_edit(document.text, change.range, change.text, encoding_);
    } else {
      document.checked.edit(changes.uri, change.range, change.text);
    }
    std::string().swap(change.text);
  }
  document.version = changes.version;
  // Without a check the document stays stale, and find() gives an empty checked document until a
  // change asks for one.
  if (check && document.stale) {
    document.checked = CheckedDocument::check(changes.uri, std::move(document.text), encoding_);
    std::string().swap(document.text);
    document.stale = false;
  }
  return &document;
}

void Workspace::close(const std::string& uri) {
  documents_.erase(uri);
}

// The pointer holds through later changes, but not past a close or a new open of the same URI,
// which erase the entry.
const CheckedDocument* Workspace::find(const std::string& uri) const {
  const auto found = documents_.find(uri);
  return found == documents_.end() ? nullptr : &found->second.checked;
}

}  // namespace vodiv
