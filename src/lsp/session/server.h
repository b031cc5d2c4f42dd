#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "check/check_messages.h"
#include "lsp/features/workspace.h"
#include "lsp/protocol/protocol.h"

namespace vodiv {

// What one message gives: messages for the client, each a whole JSON text,
// and lines for standard error. A message's producer may read the
// workspace: it is run before the next message is handled.
struct ServerOutput {
  std::vector<OutgoingMessage> messages;
  std::vector<std::string> notes;
};

// A message read and not yet handled, with what the read-ahead needs to
// know of it.
struct ReceivedMessage {
  ParsedMessage parsed;
  // Set for a text change: the document whose whole text it gives.
  std::string changed_uri;
};

// The language server's state between messages: what was negotiated and the
// open documents.
class LanguageServer {
 public:
  LanguageServer(MessageLanguage environment_language, std::string_view version)
      : language_(environment_language), version_(version) {}

  // Handles one message body, which is let go of once read; what it gives
  // is appended to `out`.
  void handle(std::string& body, ServerOutput& out);
  // The same in two steps, so that a message can be looked at before the
  // one ahead of it is handled.
  static ReceivedMessage receive(std::string& body);
  void handle(ReceivedMessage& message, ServerOutput& out);
  // Lets go of the version that a text change received is to replace, so
  // that reading on before handling it costs no more memory.
  void let_go_of_replaced(const ReceivedMessage& message);

  bool exit_requested() const { return exit_requested_; }
  // The exit status: 0 when a shutdown came before the exit (or the input's end).
  int exit_status() const { return shut_down_ ? 0 : 1; }

 private:
  MessageLanguage language_;
  std::string version_;
  PositionEncoding encoding_ = PositionEncoding::UTF16;
  bool initialized_ = false;
  bool shut_down_ = false;
  bool exit_requested_ = false;
  Workspace workspace_;

  friend class ServerSession;
};

}  // namespace vodiv
