#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "lsp/protocol/positions.h"

namespace vodiv {

// How deep a message may nest: an editor's messages stay within a dozen
// levels. A deeper message is never built, so nothing recurses over it.
inline constexpr int kMaxNesting = 64;

// JSON-RPC's error codes, and the protocol's own.
enum ErrorCode : int {
  PARSE_ERROR = -32700,
  INVALID_REQUEST = -32600,
  METHOD_NOT_FOUND = -32601,
  INVALID_PARAMS = -32602,
  INTERNAL_ERROR = -32603,
  SERVER_NOT_INITIALIZED = -32002,
};

struct ParsedMessage {
  nlohmann::json value;  // a deeper part is left out
  bool valid = false;    // the body is JSON
  bool too_deep = false;
};

// Reads a body; never throws but for want of memory.
ParsedMessage parse_message(std::string_view body);

// What a message is, by its fields.
struct Envelope {
  enum class Kind : uint8_t { REQUEST, NOTIFICATION, RESPONSE, INVALID };
  Kind kind = Kind::INVALID;
  const nlohmann::json* id = nullptr;  // a string or an integer; none for null
  std::string method;
  nlohmann::json* params = nullptr;  // none when the message has none
};

Envelope read_envelope(nlohmann::json& message);

// The parameters of the methods the server knows. A decoder gives false and
// says what is wrong in `error` when a field is missing or of another type.
struct DocumentPosition {
  std::string uri;
  Position position;
};

struct DocumentRange {
  std::string uri;
  Range range;
};

struct DocumentContent {
  std::string uri;
  std::string text;  // the whole text
  long long version = 0;
};

struct InitializeOptions {
  bool utf8 = false;   // the client offers UTF-8 positions
  std::string locale;  // empty when it names none
};

bool decode_position_params(const nlohmann::json& params, DocumentPosition& out,
                            std::string& error);
bool decode_range_params(const nlohmann::json& params, DocumentRange& out, std::string& error);
// The text is moved out of the message. A change without any content
// change decodes to false with no error.
bool decode_did_open(nlohmann::json& params, DocumentContent& out, std::string& error);
bool decode_did_change(nlohmann::json& params, DocumentContent& out, std::string& error);
// The document whose whole text a didChange gives, without taking the text:
// true exactly when decode_did_change would succeed.
bool decode_changed_uri(const nlohmann::json& params, std::string& uri);
bool decode_did_close(const nlohmann::json& params, std::string& uri, std::string& error);
// A request about a whole document: outline, folding, colours.
bool decode_document_params(const nlohmann::json& params, std::string& uri, std::string& error);
InitializeOptions decode_initialize(const nlohmann::json& params);

}  // namespace vodiv
