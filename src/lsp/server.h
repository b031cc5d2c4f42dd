#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "check/check_messages.h"
#include "lsp/checked_document.h"
#include "lsp/document_text.h"

namespace vodiv {

// The language server's state between messages: what was negotiated and the
// open documents, each with what its last check found.
class LanguageServer {
 public:
  LanguageServer(MessageLanguage environment_language, std::string_view version)
      : language_(environment_language), version_(version) {}

  // Handles one message body. The messages to send back (responses and
  // notifications) are appended to `out`, each a whole JSON text.
  void handle(std::string_view body, std::vector<std::string>& out);

  bool exit_requested() const { return exit_requested_; }
  // The exit status: 0 when a shutdown came before the exit (or the input's end).
  int exit_status() const { return shut_down_ ? 0 : 1; }

 private:
  struct OpenDocument {
    long long version = 0;
    CheckedDocument checked;
  };

  MessageLanguage language_;
  std::string version_;
  PositionEncoding encoding_ = PositionEncoding::UTF16;
  bool initialized_ = false;
  bool shut_down_ = false;
  bool exit_requested_ = false;
  std::map<std::string, OpenDocument> documents_;

  friend class ServerSession;
};

}  // namespace vodiv
