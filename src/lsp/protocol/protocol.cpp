/*
 * Turns a message body into a JSON value, then sorts it and decodes its fields into plain structs.
 * parse_message drives a builder that receives the parser's events and bounds the nesting;
 * read_envelope tells requests, notifications and responses apart; a decoder then reads the
 * params. The envelope's id and params point into the parsed message, which must therefore outlive
 * it. The field readers work on const values and report the first fault in `error`; only the
 * document's text is moved out, so whatever needs that text in the message has to run before the
 * decoder that takes it.
 */
#include "lsp/protocol/protocol.h"

#include <utility>
#include <vector>

namespace vodiv {

namespace {

using nlohmann::json;

// The field's value; none when the object lacks it or is no object.
const json* find_field(const json& object, const char* name) {
  if (!object.is_object()) {
    return nullptr;
  }
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

// The const overload does the search; the cast only gives back the mutability that the caller's
// own object already had.
json* find_field(json& object, const char* name) {
  return const_cast<json*>(find_field(static_cast<const json&>(object), name));
}

// Returns false in every case, so a reader can end with `return fail(...)` or put it on the right
// of ||, as get_field does.
bool fail(std::string& error, std::string detail) {
  error = std::move(detail);
  return false;
}

// A field that holds JSON null counts as present; the type is for the caller to test. `value` is
// null after a failure.
bool get_field(const json& object, const char* name, const json*& value, std::string& error) {
  value = find_field(object, name);
  return value != nullptr || fail(error, std::string("no field '") + name + "'");
}

bool get_string(const json& object, const char* name, std::string& out, std::string& error) {
  const json* value = nullptr;
  if (!get_field(object, name, value, error)) {
    return false;
  }
  if (!value->is_string()) {
    return fail(error, std::string("'") + name + "' is not a string");
  }
  out = value->get_ref<const std::string&>();
  return true;
}

bool get_unsigned(const json& object, const char* name, uint32_t& out, std::string& error) {
  const json* value = nullptr;
  if (!get_field(object, name, value, error)) {
    return false;
  }
  // Anything but an integer becomes -1, so the one range test below rejects it along with the
  // negatives. An integer above the signed 64-bit range wraps to a negative one:
  // 18446744073709551615 reads as -1. The largest number accepted is 4294967295.
  const int64_t number = value->is_number_integer() ? value->get<int64_t>() : -1;
  if (number < 0 || number > int64_t{UINT32_MAX}) {
    return fail(error, std::string("'") + name + "' is not an unsigned integer");
  }
  out = static_cast<uint32_t>(number);
  return true;
}

// A value that is no object is reported as lacking 'line', since find_field finds nothing in it.
// `out.line` may already be written when 'character' fails, so `out` counts only on success.
bool get_position(const json& object, const char* name, Position& out, std::string& error) {
  const json* value = nullptr;
  return get_field(object, name, value, error) && get_unsigned(*value, "line", out.line, error) &&
         get_unsigned(*value, "character", out.character, error);
}

// The order of the two ends is not tested: a start after the end decodes as it stands.
bool get_range(const json& object, const char* name, Range& out, std::string& error) {
  const json* value = nullptr;
  return get_field(object, name, value, error) && get_position(*value, "start", out.start, error) &&
         get_position(*value, "end", out.end, error);
}

bool get_document_uri(const json& params, std::string& uri, std::string& error) {
  const json* document = nullptr;
  return get_field(params, "textDocument", document, error) &&
         get_string(*document, "uri", uri, error);
}

// A missing, null or non-integer version gives 0 and never fails the decoding.
long long version_of(const json& document) {
  const json* version = find_field(document, "version");
  return version != nullptr && version->is_number_integer() ? version->get<long long>() : 0;
}

// Takes a string field's text out of the message.
bool take_string(json& object, const char* name, std::string& out, std::string& error) {
  const json* value = nullptr;
  if (!get_field(object, name, value, error)) {
    return false;
  }
  if (!value->is_string()) {
    return fail(error, std::string("'") + name + "' is not a string");
  }
  // Looked up again through the mutable overload, because `value` points to const and could not be
  // moved from. The field itself stays in the object.
  out = std::move(find_field(object, name)->get_ref<std::string&>());
  return true;
}

// The document and the content change that holds the whole text (the
// last: the whole text comes each time); false when the change gives none.
bool find_whole_text(const json& params, const json*& document, const json*& text,
                     std::string& error) {
  const json* changes = nullptr;
  if (!get_field(params, "textDocument", document, error) ||
      !get_field(params, "contentChanges", changes, error)) {
    return false;
  }
  // `error` stays untouched here, which sets a list that holds nothing to apply apart from a field
  // that is missing.
  if (!changes->is_array() || changes->empty()) {
    return false;
  }
  text = &changes->back();
  return true;
}

// Builds a message's value as the parser reads it, each string moved in
// rather than copied: a document's text is held once by the value, beside
// the body and the parser's own buffers. A part nested deeper than
// kMaxNesting is left out (its containers above stay, empty).
class MessageBuilder {
 public:
  // The builder writes only `too_deep` in the caller's message; the value is fetched with take()
  // once parsing has succeeded.
  explicit MessageBuilder(ParsedMessage& parsed) : parsed_(parsed) {}

  json take() { return std::move(root_); }

  // The handlers return true to keep the parser going, even while a part is being skipped;
  // parse_error alone returns false and so ends the parse.
  bool null() { return add(json(nullptr)); }
  bool boolean(bool value) { return add(json(value)); }
  bool number_integer(json::number_integer_t value) { return add(json(value)); }
  bool number_unsigned(json::number_unsigned_t value) { return add(json(value)); }
  bool number_float(json::number_float_t value, const json::string_t&) { return add(json(value)); }
  bool string(json::string_t& value) { return add(json(std::move(value))); }
  bool binary(json::binary_t& value) { return add(json::binary(std::move(value))); }
  // The name comes before its value and is used as soon as that value is stored. A nested object
  // may overwrite it, because the outer name was used up when the nested object was opened.
  bool key(json::string_t& name) {
    key_ = std::move(name);
    return true;
  }
  bool start_object(std::size_t) { return open(json::value_t::object); }
  bool start_array(std::size_t) { return open(json::value_t::array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  // The value in its container: the last of an object's keys wins, as the
  // library's own reading has it.
  json* store(json value) {
    if (containers_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    json& container = *containers_.back();
    if (container.is_array()) {
      // Growing the array may move its earlier elements, but those are closed by now. containers_
      // points only to the open path from the root, so none of its pointers goes stale.
      container.push_back(std::move(value));
      return &container.back();
    }
    json& member = container[key_];
    member = std::move(value);
    return &member;
  }

  bool add(json value) {
    if (skipped_ == 0) {
      store(std::move(value));
    }
    return true;
  }

  bool open(json::value_t type) {
    // Once a part is skipped, each container inside it must be counted too, or its end would pop a
    // kept one. With 64 containers open, a 65th sets skipped_ to 1 and a 66th inside it to 2;
    // their two ends bring it back to 0, and the next value is stored again.
    if (skipped_ > 0 || containers_.size() >= static_cast<size_t>(kMaxNesting)) {
      parsed_.too_deep = true;
      ++skipped_;
      return true;
    }
    // The empty container is put in its place first and then filled there through the pointer, so
    // nothing has to be copied when it ends.
    containers_.push_back(store(json(type)));
    return true;
  }

  bool close() {
    if (skipped_ > 0) {
      --skipped_;
    } else {
      containers_.pop_back();
    }
    return true;
  }

  ParsedMessage& parsed_;
  json root_;
  // The path from the root to the innermost open container, at most kMaxNesting long; the pointers
  // lead into root_.
  std::vector<json*> containers_;
  json::string_t key_;
  size_t skipped_ = 0;  // containers open below the deepest kept
};

}  // namespace

ParsedMessage parse_message(std::string_view body) {
  ParsedMessage parsed;
  MessageBuilder builder(parsed);
  parsed.valid = json::sax_parse(body, &builder);
  // After a failure the half-built value is dropped for the library's discarded marker. That is no
  // object, so find_field finds nothing in it.
  parsed.value = parsed.valid ? builder.take() : json(json::value_t::discarded);
  return parsed;
}

Envelope read_envelope(json& message) {
  Envelope envelope;
  const json* id = find_field(message, "id");
  // An id of null is present but not valid, so a request that carries one stays INVALID.
  const bool id_valid = id == nullptr || id->is_string() || id->is_number_integer();
  // Set before the first return, so even an INVALID envelope carries the id when it is a string or
  // an integer.
  envelope.id = id_valid && id != nullptr ? id : nullptr;
  const json* method = find_field(message, "method");
  const json* version = find_field(message, "jsonrpc");
  if (method == nullptr) {
    // A response to nothing the server asked; one without an id is malformed.
    const bool response =
        find_field(message, "result") != nullptr || find_field(message, "error") != nullptr;
    // Only the presence of the id counts here: an error with an id of null is still a RESPONSE,
    // with envelope.id null.
    envelope.kind = response && id != nullptr ? Envelope::Kind::RESPONSE : Envelope::Kind::INVALID;
    return envelope;
  }
  // The kind starts as INVALID, so returning early is enough to reject the message.
  if (!method->is_string() || !id_valid || version == nullptr || *version != "2.0") {
    return envelope;
  }
  envelope.method = method->get_ref<const std::string&>();
  envelope.params = find_field(message, "params");
  envelope.kind = id != nullptr ? Envelope::Kind::REQUEST : Envelope::Kind::NOTIFICATION;
  return envelope;
}

bool decode_position_params(const json& params, DocumentPosition& out, std::string& error) {
  return get_position(params, "position", out.position, error) &&
         get_document_uri(params, out.uri, error);
}

bool decode_range_params(const json& params, DocumentRange& out, std::string& error) {
  return get_range(params, "range", out.range, error) && get_document_uri(params, out.uri, error);
}

bool decode_did_open(json& params, DocumentContent& out, std::string& error) {
  json* document = find_field(params, "textDocument");
  if (document == nullptr) {
    return fail(error, "no field 'textDocument'");
  }
  // The URI is read before the text is taken, so a bad URI leaves the text in the message.
  if (!get_string(*document, "uri", out.uri, error) ||
      !take_string(*document, "text", out.text, error)) {
    return false;
  }
  out.version = version_of(*document);
  return true;
}

bool decode_did_change(json& params, DocumentContent& out, std::string& error) {
  const json* document = nullptr;
  const json* last = nullptr;
  // find_whole_text has shown the list to be a non-empty array, so back() exists. The element is
  // reached again through `params` because `last` is const.
  if (!find_whole_text(params, document, last, error) ||
      !get_string(*document, "uri", out.uri, error) ||
      !take_string(find_field(params, "contentChanges")->back(), "text", out.text, error)) {
    return false;
  }
  out.version = version_of(*document);
  return true;
}

// Makes the same tests as decode_did_change but moves nothing, so it can run first on the same
// message. `uri` may be set even when the result is false, if only the text is missing.
bool decode_changed_uri(const json& params, std::string& uri) {
  const json* document = nullptr;
  const json* last = nullptr;
  const json* text = nullptr;
  std::string error;
  return find_whole_text(params, document, last, error) &&
         get_string(*document, "uri", uri, error) && get_field(*last, "text", text, error) &&
         text->is_string();
}

bool decode_did_close(const json& params, std::string& uri, std::string& error) {
  return get_document_uri(params, uri, error);
}

bool decode_document_params(const json& params, std::string& uri, std::string& error) {
  return get_document_uri(params, uri, error);
}

// Cannot fail: a level that is missing or of another type leaves the defaults, since find_field
// gives null for a value that is no object.
InitializeOptions decode_initialize(const json& params) {
  InitializeOptions options;
  const json* capabilities = find_field(params, "capabilities");
  const json* general = capabilities == nullptr ? nullptr : find_field(*capabilities, "general");
  const json* encodings = general == nullptr ? nullptr : find_field(*general, "positionEncodings");
  if (encodings != nullptr && encodings->is_array()) {
    for (const json& offered : *encodings) {
      // The place in the list does not matter: "utf-16" followed by "utf-8" sets utf8 as well. An
      // entry that is no string simply compares unequal.
      options.utf8 = options.utf8 || offered == "utf-8";
    }
  }
  const json* locale = find_field(params, "locale");
  if (locale != nullptr && locale->is_string()) {
    options.locale = locale->get_ref<const std::string&>();
  }
  return options;
}

}  // namespace vodiv
