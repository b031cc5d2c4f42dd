/*
 * Words the transport's lines for the error stream. The fixed reasons are views of string
 * literals, so the reader can keep one without owning it; skipped_message_text wraps a reason into
 * a full line, and write_failed_text does the same for an output error.
 */
#include "lsp/transport/transport_messages.h"

#include "diag/text_pieces.h"

namespace vodiv {

std::string skipped_message_text(std::string_view reason) {
  return join("vodiv-lsp: message skipped: ", reason, "\n");
}

std::string_view no_content_length_text() {
  return "its header has no Content-Length";
}

std::string_view bad_content_length_text() {
  return "its Content-Length is not a number";
}

std::string_view oversized_message_text() {
  return "it is larger than the server takes";
}

std::string_view cut_off_message_text() {
  return "the input ended inside it";
}

std::string_view malformed_header_text() {
  return "its header is not one of the protocol's";
}

std::string_view unreadable_input_text() {
  return "the input could not be read";
}

std::string write_failed_text(std::string_view error) {
  return join("vodiv-lsp: cannot write to standard output: ", error, "\n");
}

}  // namespace vodiv
