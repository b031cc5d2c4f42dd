#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "check/json.h"
#include "lsp/protocol/positions.h"
#include "lsp/transport/outgoing.h"

namespace vodiv {

// The one way the server writes JSON: objects with their keys in order and
// no spaces, strings by the writer both tools share (check/json.h).
void append_position(std::string& out, const Position& position);
void append_range(std::string& out, const Range& range);
// A request's id, a string or an integer; null for none.
void append_id(std::string& out, const nlohmann::json* id);

// The whole messages: a request's result, given as its JSON text or
// produced in pieces; an error; a notification, its params produced in
// pieces.
OutgoingMessage result_message(const nlohmann::json& id, std::string_view result);
OutgoingMessage result_message(const nlohmann::json& id, TextProducer result);
OutgoingMessage error_message(const nlohmann::json* id, int code, std::string_view message);
OutgoingMessage notification_message(std::string_view method, TextProducer params);

}  // namespace vodiv
