#pragma once

#include <string>

#include "lsp/transport/framing.h"
#include "lsp/transport/message_handler.h"

namespace vodiv {

// The messages in the order the server is to handle them, with the text
// changes that typing outruns left out: a change of a document whose next
// message, already begun to come, is another change of it is passed over,
// since nothing between them could have read it. Everything else keeps its
// place, so a request is answered against the version it came after, and
// each publish is of a version newer than the one before.
//
// Only what has begun to come is read ahead, and one message at most is
// held; when nothing is ready the current change is handled at once. The
// version a change replaces is let go of before reading on, so a burst
// holds no more than one change does.
class ReadAhead {
 public:
  ReadAhead(MessageReader& reader, MessageHandler& handler) : reader_(reader), handler_(handler) {}

  // The reader's status for the next message; with MESSAGE, the message.
  MessageReader::Status next(ReceivedMessage& message);

 private:
  MessageReader::Status read(ReceivedMessage& message);

  MessageReader& reader_;
  MessageHandler& handler_;
  std::string body_;
  bool holding_ = false;  // a status, and with MESSAGE a message, read ahead
  MessageReader::Status held_status_ = MessageReader::Status::END;
  ReceivedMessage held_;
};

}  // namespace vodiv
