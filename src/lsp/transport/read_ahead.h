#pragma once

#include <deque>
#include <string>

#include "lsp/transport/framing.h"
#include "lsp/transport/message_handler.h"

namespace vodiv {

// The messages in the order the server is to handle them, with the checks
// that typing outruns left out: a change of a document whose next message,
// already begun to come, is another change of it is applied unchecked and
// passed over, since nothing between them could have read it. Everything
// else keeps its place, so a request is answered against the version it
// came after, and each publish is of a version newer than the one before.
//
// Only what has begun to come is read ahead, and at most kMaxHeld messages
// are held; when nothing is ready the current change is handled at once. A
// change is applied before reading on, so a burst of changes holds no more
// than one change does.
class ReadAhead {
 public:
  static constexpr size_t kMaxHeld = 64;

  ReadAhead(MessageReader& reader, MessageHandler& handler) : reader_(reader), handler_(handler) {}

  // The reader's status for the next message; with MESSAGE, the message.
  MessageReader::Status next(ReceivedMessage& message);

  // Whether a $/cancelRequest of the request (its id as JSON) is among the
  // messages that have come; all that have are read to find out.
  bool cancelled(const std::string& request_id);
  // Whether the next message, if it has begun to come, changes the
  // document: what the check of the last change found is then no news.
  bool change_follows(const std::string& uri);

 private:
  struct Held {
    MessageReader::Status status = MessageReader::Status::END;
    ReceivedMessage message;
  };

  MessageReader::Status read(ReceivedMessage& message);
  // Reads one message that has begun to come into those held; false when
  // none has, or no more are held.
  bool read_arrived();

  MessageReader& reader_;
  MessageHandler& handler_;
  std::string body_;
  // The reader's reason() stays that of a status held, as it reads no
  // further once a status other than MESSAGE is held.
  std::deque<Held> held_;
};

}  // namespace vodiv
