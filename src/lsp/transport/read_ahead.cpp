/*
 * Hands out messages in order, dropping a text change when the message coming after it changes the
 * same document; a message that does not replace it is held for the following call.
 */
#include "lsp/transport/read_ahead.h"

#include <utility>

namespace vodiv {

MessageReader::Status ReadAhead::read(ReceivedMessage& message) {
  const MessageReader::Status status = reader_.next(body_);
  message = status == MessageReader::Status::MESSAGE ? handler_.receive(body_) : ReceivedMessage{};
  return status;
}

MessageReader::Status ReadAhead::next(ReceivedMessage& message) {
  MessageReader::Status status = held_status_;
  // A held text change still goes through the loop below, so a newer one can replace it too.
  if (holding_) {
    holding_ = false;
    message = std::move(held_);
    held_ = ReceivedMessage{};
  } else {
    status = read(message);
  }
  // The reader's reason() stays that of a status held, as it reads no
  // further until that status is handed on.
  while (status == MessageReader::Status::MESSAGE && !message.changed_uri.empty() &&
         reader_.next_has_begun()) {
    handler_.let_go_of_replaced(message);
    ReceivedMessage following;
    const MessageReader::Status following_status = read(following);
    if (following_status == MessageReader::Status::MESSAGE &&
        following.changed_uri == message.changed_uri) {
      message = std::move(following);
      // Changes 1, 2 and 3 of one document, all begun to come, end as 3 alone.
      continue;
    }
    // A status such as END or SKIPPED is held too, so the change in hand goes out first.
    holding_ = true;
    held_status_ = following_status;
    held_ = std::move(following);
    break;
  }
  return status;
}

}  // namespace vodiv
