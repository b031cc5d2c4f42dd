#include "lsp/transport/transport.h"

#include <cerrno>
#include <system_error>

#include "lsp/transport/framing.h"
#include "lsp/transport/read_ahead.h"
#include "lsp/transport/transport_messages.h"

namespace vodiv {

namespace {

constexpr int kFailure = 1;
// Up to this size a message goes out with its header in one write.
constexpr size_t kOneWrite = size_t{1} << 16;

// A produced answer is counted before its header goes out: a request
// cancelled meanwhile is answered as cancelled instead.
bool write_message(ByteSink& output, const OutgoingMessage& message, ReadAhead& messages) {
  if (message.produce) {
    TextPieces counted(nullptr,
                       [&messages, &message] { return messages.cancelled(message.request_id); });
    message.produce(counted);
    counted.flush();
    if (counted.stopped() && !message.cancelled_text.empty()) {
      return output.write(frame_message(message.cancelled_text));
    }
    if (!output.write(message_header(counted.size()))) {
      return false;
    }
    TextPieces written(&output);
    message.produce(written);
    written.flush();
    return !written.failed();
  }
  const std::string& body = message.text;
  return body.size() <= kOneWrite ? output.write(frame_message(body))
                                  : output.write(message_header(body.size())) && output.write(body);
}

// Writes one message; on failure says why on the error stream.
bool send(const ServerStreams& streams, const OutgoingMessage& message, ReadAhead& messages) {
  errno = 0;
  const bool written = write_message(streams.output, message, messages);
  if (!written) {
    const int error = errno;
    streams.error.write(write_failed_text(error != 0 ? std::generic_category().message(error)
                                                     : "it took no more bytes"));
  }
  return written;
}

bool finish(const ServerStreams& streams) {
  errno = 0;
  if (streams.output.finish()) {
    return true;
  }
  const int error = errno;
  streams.error.write(write_failed_text(error != 0 ? std::generic_category().message(error)
                                                   : "it could not be closed"));
  return false;
}

// Hands the message to the handler and passes on what it gives: a request
// cancelled before it is handled is answered as cancelled, and the publish
// of a change that a newer one follows is left out.
bool hand_over(MessageHandler& handler, const ServerStreams& streams, ReceivedMessage& message,
               ReadAhead& messages) {
  Replies out;
  message.cancelled = messages.cancelled(message.request_id);
  const std::string changed_uri = message.changed_uri;
  handler.handle(message, out);
  message = ReceivedMessage{};
  for (const std::string& note : out.notes) {
    streams.error.write(note);
  }
  if (!changed_uri.empty() && messages.change_follows(changed_uri)) {
    return true;
  }
  for (const OutgoingMessage& message : out.messages) {
    if (!send(streams, message, messages)) {
      return false;
    }
  }
  return true;
}

}  // namespace

int serve(MessageHandler& handler, const ServerStreams& streams) {
  MessageReader reader(streams.input);
  ReadAhead messages(reader, handler);
  ReceivedMessage message;
  bool said = false;  // the last line on the error stream says why the server ends
  for (;;) {
    const MessageReader::Status status = messages.next(message);
    if (status == MessageReader::Status::MESSAGE) {
      if (!hand_over(handler, streams, message, messages)) {
        return kFailure;
      }
      if (handler.exit_requested()) {
        break;
      }
      continue;
    }
    if (status != MessageReader::Status::END) {
      streams.error.write(skipped_message_text(reader.reason()));
    }
    said = status != MessageReader::Status::END;
    if (reader.input_failed()) {
      finish(streams);
      return kFailure;
    }
    if (status != MessageReader::Status::SKIPPED) {
      break;
    }
  }
  if (!said && handler.exit_status() != 0) {
    streams.error.write(no_shutdown_text(handler.exit_requested()));
  }
  return finish(streams) ? handler.exit_status() : kFailure;
}

}  // namespace vodiv
