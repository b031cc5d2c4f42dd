#pragma once

#include "host/byte_io.h"
#include "lsp/transport/message_handler.h"

namespace vodiv {

struct ServerStreams {
  ByteSource& input;
  ByteSink& output;
  ByteSink& error;  // the notes on what was skipped, and why the server gave up
};

// Reads messages from the input until the exit or the input's end, hands
// each to the handler and writes what it gives; a text change that a newer
// one of the same document has already begun to follow is passed over
// (transport/read_ahead.h). The exit status is the handler's, or 1 when the
// input could not be read to its end or the output could not be written
// (said in one line on the error stream).
int serve(MessageHandler& handler, const ServerStreams& streams);

}  // namespace vodiv
