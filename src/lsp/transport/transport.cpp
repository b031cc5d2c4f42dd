/*
 * Serves messages in a loop: ReadAhead gives one, the handler turns it into replies, and these are
 * written in order, notes to the error stream before messages to the output. A skipped message is
 * noted and the loop goes on; an exit request, the end of the input, or a failed read or write
 * ends it.
 */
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

bool write_message(ByteSink& output, const OutgoingMessage& message) {
  // The header gives the length before the body, so the producer runs twice and must append the
  // same bytes both times, or the client loses its place in the stream.
  if (message.produce) {
    TextPieces counted(nullptr);
    message.produce(counted);
    // Text still held is not in size() until it is flushed.
    counted.flush();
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
bool send(const ServerStreams& streams, const OutgoingMessage& message) {
  // Cleared so that an error left by an earlier call is not given as the cause.
  errno = 0;
  const bool written = write_message(streams.output, message);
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

// Hands the message to the handler and passes on what it gives.
bool hand_over(MessageHandler& handler, const ServerStreams& streams, ReceivedMessage& message) {
  Replies out;
  handler.handle(message, out);
  // Lets go of the reading before the producers run, so they must not refer to it.
  message = ReceivedMessage{};
  for (const std::string& note : out.notes) {
    streams.error.write(note);
  }
  for (const OutgoingMessage& message : out.messages) {
    if (!send(streams, message)) {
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
  for (;;) {
    const MessageReader::Status status = messages.next(message);
    if (status == MessageReader::Status::MESSAGE) {
      if (!hand_over(handler, streams, message)) {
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
    // A read failure arrives as CUT_OFF, already noted above; it gives 1 in place of the handler's
    // status.
    if (reader.input_failed()) {
      finish(streams);
      return kFailure;
    }
    // CUT_OFF ends the loop as END does, since no input is left.
    if (status != MessageReader::Status::SKIPPED) {
      break;
    }
  }
  return finish(streams) ? handler.exit_status() : kFailure;
}

}  // namespace vodiv
