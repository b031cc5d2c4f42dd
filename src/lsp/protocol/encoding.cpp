/*
 * Writes JSON-RPC messages directly as text, without building a JSON tree for them; the keys of
 * each object come in alphabetical order. A message holds either finished text or a function that
 * produces it later in pieces, and append_id writes the id for results and errors alike.
 */
#include "lsp/protocol/encoding.h"

#include <cstdint>
#include <utility>

namespace vodiv {

namespace {

std::string result_head(const nlohmann::json& id) {
  std::string head = "{\"id\":";
  append_id(head, &id);
  head += ",\"jsonrpc\":\"2.0\",\"result\":";
  return head;
}

}  // namespace

void append_position(std::string& out, const Position& position) {
  out += "{\"character\":";
  out += std::to_string(position.character);
  out += ",\"line\":";
  out += std::to_string(position.line);
  out += '}';
}

void append_range(std::string& out, const Range& range) {
  out += "{\"end\":";
  append_position(out, range.end);
  out += ",\"start\":";
  append_position(out, range.start);
  out += '}';
}

void append_id(std::string& out, const nlohmann::json* id) {
  if (id == nullptr || id->is_null()) {
    out += "null";
  } else if (id->is_string()) {
    append_json_string(out, id->get_ref<const std::string&>());
  } else if (id->is_number_unsigned()) {
    out += std::to_string(id->get<uint64_t>());
  } else {
    out += std::to_string(id->get<int64_t>());
  }
}

// The result is put in as it stands, so it must already be one whole JSON value.
OutgoingMessage result_message(const nlohmann::json& id, std::string_view result) {
  std::string text = result_head(id);
  text += result;
  text += '}';
  return OutgoingMessage{std::move(text), {}};
}

OutgoingMessage result_message(const nlohmann::json& id, TextProducer result) {
  // The head is built now and kept in the function, so id need not outlive this call. Whatever the
  // producer refers to must last until it has run.
  return OutgoingMessage{{},
                         [head = result_head(id), produce = std::move(result)](TextPieces& out) {
                           out.text() += head;
                           produce(out);
                           out.text() += '}';
                         }};
}

// A null pointer gives "id":null, the form JSON-RPC uses when the request's id could not be read.
OutgoingMessage error_message(const nlohmann::json* id, int code, std::string_view message) {
  std::string text = "{\"error\":{\"code\":";
  text += std::to_string(code);
  text += ",\"message\":";
  append_json_string(text, message);
  text += "},\"id\":";
  append_id(text, id);
  text += ",\"jsonrpc\":\"2.0\"}";
  return OutgoingMessage{std::move(text), {}};
}

OutgoingMessage notification_message(std::string_view method, TextProducer params) {
  std::string head = "{\"jsonrpc\":\"2.0\",\"method\":";
  append_json_string(head, method);
  head += ",\"params\":";
  // The closing brace follows whatever produce writes, so the producer has to give one whole JSON
  // value for params.
  return OutgoingMessage{{},
                         [head = std::move(head), produce = std::move(params)](TextPieces& out) {
                           out.text() += head;
                           produce(out);
                           out.text() += '}';
                         }};
}

}  // namespace vodiv
