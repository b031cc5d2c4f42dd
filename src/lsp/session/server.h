#pragma once

#include <string>
#include <string_view>

#include "diag/messages.h"
#include "lsp/document/workspace.h"
#include "lsp/transport/message_handler.h"

namespace vodiv {

// The server's state between messages: what was negotiated and the open
// documents.
struct ServerState {
  MessageLanguage language = MessageLanguage::ENGLISH;
  std::string version;
  PositionEncoding encoding = PositionEncoding::UTF16;
  bool initialized = false;
  bool shut_down = false;
  bool exit_requested = false;
  Workspace workspace;
};

// The language server as the transport serves it: each message is read
// into JSON, dispatched by its method, and answered.
class LanguageServer final : public MessageHandler {
 public:
  LanguageServer(MessageLanguage environment_language, std::string_view version);

  // Receives and handles one message body, which is let go of once read;
  // what it gives is appended to `out`.
  void handle(std::string& body, Replies& out);

  ReceivedMessage receive(std::string& body) override;
  void handle(ReceivedMessage& message, Replies& out) override;
  void let_go_of_replaced(const ReceivedMessage& message) override;
  bool exit_requested() const override { return state_.exit_requested; }
  // 0 when a shutdown came before the exit (or the input's end).
  int exit_status() const override { return state_.shut_down ? 0 : 1; }

 private:
  ServerState state_;
};

}  // namespace vodiv
