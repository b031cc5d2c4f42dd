#include "lsp/transport/read_ahead.h"

#include <algorithm>
#include <utility>

namespace vodiv {

MessageReader::Status ReadAhead::read(ReceivedMessage& message) {
  const MessageReader::Status status = reader_.next(body_);
  message = status == MessageReader::Status::MESSAGE ? handler_.receive(body_) : ReceivedMessage{};
  return status;
}

bool ReadAhead::read_arrived() {
  if (held_.size() >= kMaxHeld ||
      (!held_.empty() && held_.back().status != MessageReader::Status::MESSAGE) ||
      !reader_.next_has_begun()) {
    return false;
  }
  Held held;
  held.status = read(held.message);
  held_.push_back(std::move(held));
  return true;
}

MessageReader::Status ReadAhead::next(ReceivedMessage& message) {
  MessageReader::Status status = MessageReader::Status::END;
  if (!held_.empty()) {
    status = held_.front().status;
    message = std::move(held_.front().message);
    held_.pop_front();
  } else {
    status = read(message);
  }
  while (status == MessageReader::Status::MESSAGE && !message.changed_uri.empty() &&
         (!held_.empty() || reader_.next_has_begun())) {
    if (!message.applied) {
      handler_.apply_unchecked(message);
      message.applied = true;
    }
    if (held_.empty() && !read_arrived()) {
      break;
    }
    Held& following = held_.front();
    if (following.status != MessageReader::Status::MESSAGE ||
        following.message.changed_uri != message.changed_uri) {
      break;
    }
    message = std::move(following.message);
    held_.pop_front();
  }
  return status;
}

bool ReadAhead::cancelled(const std::string& request_id) {
  if (request_id.empty()) {
    return false;
  }
  while (read_arrived()) {
  }
  return std::any_of(held_.begin(), held_.end(), [&request_id](const Held& held) {
    return held.message.cancel_of == request_id;
  });
}

bool ReadAhead::change_follows(const std::string& uri) {
  if (held_.empty()) {
    read_arrived();
  }
  return !held_.empty() && held_.front().status == MessageReader::Status::MESSAGE &&
         held_.front().message.changed_uri == uri;
}

}  // namespace vodiv
