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
  // Set for a text change: the document it changes.
  std::string changed_uri;
  // The change has been applied without a check; handling it checks.
  bool applied = false;
  // A request's id as JSON, and the id a $/cancelRequest names.
  std::string request_id;
  std::string cancel_of;
  // A $/cancelRequest of the request has come: it is answered as cancelled.
  bool cancelled = false;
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
  // Applies a text change received without checking the text again: a
  // newer change of the document follows it. What the last check found is
  // let go of, so that reading on costs no more memory.
  virtual void apply_unchecked(ReceivedMessage& message) = 0;
  virtual void handle(ReceivedMessage& message, Replies& out) = 0;
  virtual bool exit_requested() const = 0;
  virtual int exit_status() const = 0;

 protected:
  ~MessageHandler() = default;
};

}  // namespace vodiv
