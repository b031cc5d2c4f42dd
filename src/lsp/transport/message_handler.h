#pragma once

#include <any>
#include <string>
#include <vector>

#include "lsp/transport/outgoing.h"

namespace vodiv {

// A message read and not yet handled: the handler's reading of its body,
// and what the read-ahead needs to know of it.
struct ReceivedMessage {
  std::any reading;
  // Set for a text change: the document whose whole text it gives.
  std::string changed_uri;
};

// What handling one message gives: messages for the client, and lines for
// standard error. A message's producer may read the handler's state: it is
// run before the next message is handled.
struct Replies {
  std::vector<OutgoingMessage> messages;
  std::vector<std::string> notes;
};

// What the transport serves the messages to. A body is received first and
// handled later, so that the message after it can be looked at between.
class MessageHandler {
 public:
  // Reads a body, which is let go of once read.
  virtual ReceivedMessage receive(std::string& body) = 0;
  // Lets go of the version that a text change received is to replace, so
  // that reading on before handling it costs no more memory.
  virtual void let_go_of_replaced(const ReceivedMessage& message) = 0;
  virtual void handle(ReceivedMessage& message, Replies& out) = 0;
  virtual bool exit_requested() const = 0;
  virtual int exit_status() const = 0;

 protected:
  ~MessageHandler() = default;
};

}  // namespace vodiv
