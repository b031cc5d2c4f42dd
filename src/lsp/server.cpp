/*
 * Carries out one JSON-RPC message at a time and appends what goes back to the editor as whole
 * JSON texts. LanguageServer::handle makes a short-lived ServerSession for each body; the session
 * sorts the message into a request or a notification and works directly on the server's private
 * state. An initialize request must come first, and after a shutdown only the exit notification
 * has an effect. Opening or changing a document checks its whole text, stores the result and
 * publishes the diagnostics; hover, inlay hints and code actions later answer from that stored
 * result. Bad fields travel as exceptions, which become error replies for requests and are dropped
 * for notifications.
 */
#include "lsp/server.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "check/check_messages.h"
#include "check/options.h"
#include "host/charset.h"
#include "lsp/hover.h"
#include "lsp/lsp_messages.h"

namespace vodiv {

namespace {

using nlohmann::json;

// JSON-RPC's error codes, and the protocol's own.
enum ErrorCode : int {
  PARSE_ERROR = -32700,
  INVALID_REQUEST = -32600,
  METHOD_NOT_FOUND = -32601,
  INVALID_PARAMS = -32602,
  INTERNAL_ERROR = -32603,
  SERVER_NOT_INITIALIZED = -32002,
};

enum DiagnosticSeverity : int { SEVERITY_ERROR = 1, SEVERITY_WARNING = 2 };
enum TextDocumentSyncKind : int { SYNC_FULL = 1 };

// A field the request lacks or holds in the wrong type.
struct BadParams {
  std::string detail;
};

std::string to_text(const json& value) {
  // The -1 keeps the text on one line. The replace handler puts U+FFFD in place of bytes that are
  // not UTF-8, where the library's default would throw and the message would be lost.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

json response(const json& id, json result) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

// Callers pass null as the id when the message gave none that can be used.
json error_response(const json& id, int code, std::string_view message) {
  return json{{"jsonrpc", "2.0"},
              {"id", id},
              {"error", json{{"code", code}, {"message", std::string(message)}}}};
}

// A value that is no object fails like a missing name, so calls can be nested without testing each
// level. The reference leads into `object` and lasts no longer than it does.
const json& field(const json& object, const char* name) {
  if (!object.is_object() || !object.contains(name)) {
    throw BadParams{std::string("no field '") + name + "'"};
  }
  return object.at(name);
}

std::string string_field(const json& object, const char* name) {
  const json& value = field(object, name);
  if (!value.is_string()) {
    throw BadParams{std::string("'") + name + "' is not a string"};
  }
  return value.get<std::string>();
}

uint32_t unsigned_field(const json& object, const char* name) {
  const json& value = field(object, name);
  // The range is tested in 64 bits before narrowing: 4294967295 passes, while 4294967296 would
  // become 0 if it were cast unchecked. An integer above the signed 64-bit range reads as negative
  // and is refused as well.
  if (!value.is_number_integer() || value.get<int64_t>() < 0 ||
      value.get<int64_t>() > int64_t{UINT32_MAX}) {
    throw BadParams{std::string("'") + name + "' is not an unsigned integer"};
  }
  return static_cast<uint32_t>(value.get<int64_t>());
}

Position read_position(const json& value) {
  // Braces evaluate from left to right, so when both fields are missing the error names 'line'.
  return Position{unsigned_field(value, "line"), unsigned_field(value, "character")};
}

Range read_range(const json& value) {
  return Range{read_position(field(value, "start")), read_position(field(value, "end"))};
}

json position_json(const Position& position) {
  return json{{"line", position.line}, {"character", position.character}};
}

json range_json(const Range& range) {
  return json{{"start", position_json(range.start)}, {"end", position_json(range.end)}};
}

// JSON text has to be UTF-8, so a note's expansion passes through here before it goes into a hint
// or an edit.
std::string utf8(std::string_view shift_jis) {
  return shift_jis_to_utf8_replacing(shift_jis);
}

}  // namespace

// One message's handling, with the server's state at hand.
class ServerSession {
 public:
  // Holds references only, so a session must not outlive the handle call that made it.
  ServerSession(LanguageServer& server, std::vector<std::string>& out)
      : server_(server), out_(out) {}

  void handle(std::string_view body) {
    // The false turns the library's exceptions off: a body that is not JSON comes back as a
    // discarded value.
    json message = json::parse(body, nullptr, false);
    if (message.is_discarded()) {
      send(error_response(nullptr, PARSE_ERROR, parse_error_text()));
      return;
    }
    if (!message.is_object()) {
      send(error_response(nullptr, INVALID_REQUEST, invalid_request_text()));
      return;
    }
    const bool has_id = message.contains("id");
    const json id = has_id ? message["id"] : json(nullptr);
    // An id of null is present but not valid, so such a request is refused below. The reply then
    // carries null, as it does when there is no id at all.
    const bool id_valid = !has_id || id.is_string() || id.is_number_integer();
    // With no method this can only be a response. One with an id and a result or an error is
    // passed over in silence; anything else, such as an object holding nothing but an id, is
    // answered with an error.
    if (!message.contains("method")) {
      // A response to nothing the server asked; one without an id is malformed.
      if (!(message.contains("result") || message.contains("error")) || !has_id) {
        send(
            error_response(id_valid ? id : json(nullptr), INVALID_REQUEST, invalid_request_text()));
      }
      return;
    }
    const json& method = message["method"];
    const auto version = message.find("jsonrpc");
    // The test against end() must come before the iterator is read. A notification that fails here
    // gets an error reply too, with a null id.
    if (!method.is_string() || !id_valid || version == message.end() || *version != "2.0") {
      send(error_response(id_valid ? id : json(nullptr), INVALID_REQUEST, invalid_request_text()));
      return;
    }
    // Missing params become an empty object, so a method that needs a field reports that field,
    // and initialize can run without any.
    const json params = message.contains("params") ? message["params"] : json::object();
    const std::string name = method.get<std::string>();
    // The presence of an id decides, not the method's name: a shutdown without an id does nothing,
    // and an exit with one is answered as a request and does not end the server.
    if (has_id) {
      request(id, name, params);
    } else {
      notification(name, params);
    }
  }

 private:
  void send(const json& message) { out_.push_back(to_text(message)); }

  void request(const json& id, const std::string& method, const json& params) {
    // Tested first because it is the one request allowed before initialization, and it is allowed
    // only once. shut_down_ can be set only after that, so the order of the later tests follows
    // the server's life.
    if (method == "initialize") {
      if (server_.initialized_) {
        send(error_response(id, INVALID_REQUEST, invalid_request_text()));
        return;
      }
    } else if (!server_.initialized_) {
      send(error_response(id, SERVER_NOT_INITIALIZED, not_initialized_text()));
      return;
    } else if (server_.shut_down_) {
      send(error_response(id, INVALID_REQUEST, shutting_down_text()));
      return;
    }
    // BadParams is not a std::exception and needs its own handler. json::exception is one, so its
    // handler must stand before the general one, or the library's type errors would be reported as
    // internal errors.
    try {
      std::optional<json> result = answer(method, params);
      if (result.has_value()) {
        send(response(id, std::move(*result)));
      } else {
        send(error_response(id, METHOD_NOT_FOUND, method_not_found_text(method)));
      }
    } catch (const BadParams& fault) {
      send(error_response(id, INVALID_PARAMS, invalid_params_text(fault.detail)));
    } catch (const json::exception& fault) {
      send(error_response(id, INVALID_PARAMS, invalid_params_text(fault.what())));
    } catch (const std::exception&) {
      send(error_response(id, INTERNAL_ERROR, internal_error_text()));
    }
  }

  // The result, or none for a method the server does not know.
  std::optional<json> answer(const std::string& method, const json& params) {
    if (method == "initialize") {
      return initialize(params);
    }
    if (method == "shutdown") {
      server_.shut_down_ = true;
      // JSON null is a real result here and differs from nullopt, which makes the caller answer
      // that the method is unknown.
      return json(nullptr);
    }
    if (method == "textDocument/hover") {
      return hover(params);
    }
    if (method == "textDocument/inlayHint") {
      return inlay_hints(params);
    }
    if (method == "textDocument/codeAction") {
      return code_actions(params);
    }
    return std::nullopt;
  }

  // A notification that cannot be carried out is dropped: there is no one
  // to tell.
  void notification(const std::string& method, const json& params) {
    // Stands before the test of the state, so an exit works before initialize and after shutdown.
    // It only sets the flag; exit_status then depends on whether a shutdown came first.
    if (method == "exit") {
      server_.exit_requested_ = true;
      return;
    }
    if (!server_.initialized_ || server_.shut_down_) {
      return;
    }
    try {
      if (method == "textDocument/didOpen") {
        const json& document = field(params, "textDocument");
        // The fields are all read before open runs, so a missing one throws and leaves the stored
        // document as it was.
        open(string_field(document, "uri"), string_field(document, "text"), version_of(document));
      } else if (method == "textDocument/didChange") {
        const json& document = field(params, "textDocument");
        const json& changes = field(params, "contentChanges");
        // An empty list changes nothing: the last check stands and no diagnostics are sent.
        if (!changes.is_array() || changes.empty()) {
          return;
        }
        // The whole text comes each time: the last change holds it.
        open(string_field(document, "uri"), string_field(changes.back(), "text"),
             version_of(document));
      } else if (method == "textDocument/didClose") {
        const std::string uri = string_field(field(params, "textDocument"), "uri");
        server_.documents_.erase(uri);
        // The empty list takes the closed document's diagnostics off the editor's screen; the null
        // version keeps the version field out. Both steps also work for a URI that was never
        // opened.
        publish(uri, nullptr, {});
      }
    } catch (const BadParams&) {
    } catch (const std::exception&) {
    }
  }

  static long long version_of(const json& document) {
    const auto version = document.find("version");
    return version != document.end() && version->is_number_integer() ? version->get<long long>()
                                                                     : 0;
  }

  json initialize(const json& params) {
    // UTF-16 is the protocol's default and holds unless the client offers UTF-8.
    server_.encoding_ = PositionEncoding::UTF16;
    const json* encodings = nullptr;
    // Reading a const value by a key it lacks is not allowed by the library, so each level is
    // tested before the next is read.
    if (params.is_object() && params.contains("capabilities")) {
      const json& capabilities = params["capabilities"];
      if (capabilities.is_object() && capabilities.contains("general") &&
          capabilities["general"].is_object() &&
          capabilities["general"].contains("positionEncodings")) {
        encodings = &capabilities["general"]["positionEncodings"];
      }
    }
    if (encodings != nullptr && encodings->is_array()) {
      for (const json& offered : *encodings) {
        // UTF-8 is taken wherever it stands in the list, even after "utf-16".
        if (offered == "utf-8") {
          server_.encoding_ = PositionEncoding::UTF8;
        }
      }
    }
    if (params.is_object() && params.contains("locale") && params["locale"].is_string()) {
      const std::string locale = params["locale"].get<std::string>();
      // An empty locale leaves the language given to the constructor.
      if (!locale.empty()) {
        server_.language_ = language_from_locale(locale.c_str(), nullptr, nullptr);
      }
    }
    // Set only after the params are read, so an initialize that throws before this can be sent
    // again.
    server_.initialized_ = true;
    // positionEncoding tells the editor how characters are counted in positions sent either way.
    // SYNC_FULL asks for the whole text with each change, which is what didChange relies on. A
    // brace list made only of pairs that begin with a string becomes an object, so the list of
    // kinds needs json::array.
    return json{
        {"capabilities",
         {{"positionEncoding", server_.encoding_ == PositionEncoding::UTF8 ? "utf-8" : "utf-16"},
          {"textDocumentSync", {{"openClose", true}, {"change", SYNC_FULL}}},
          {"hoverProvider", true},
          {"inlayHintProvider", true},
          {"codeActionProvider", {{"codeActionKinds", json::array({"refactor.rewrite"})}}}}},
        {"serverInfo", {{"name", "vodiv-lsp"}, {"version", server_.version_}}}};
  }

  void open(const std::string& uri, const std::string& text, long long version) {
    // Makes the entry for a new URI and reuses it for a known one, so didOpen and didChange take
    // the same path.
    LanguageServer::OpenDocument& document = server_.documents_[uri];
    document.version = version;
    // The ranges found here go to the editor unconverted, so the check needs the negotiated
    // encoding. initialize has settled it by now, since earlier notifications are dropped.
    document.checked = check_document(uri, text, server_.encoding_);
    // Sent even when nothing was found, because the editor keeps the old diagnostics until a new
    // list replaces them.
    publish(uri, version, document.checked.diagnostics);
  }

  // The version is a JSON value so that null can stand for none.
  void publish(const std::string& uri, const json& version,
               const std::vector<PlacedDiagnostic>& diagnostics) {
    json list = json::array();
    for (const PlacedDiagnostic& placed : diagnostics) {
      const DiagnosticRecord& record = placed.record;
      list.push_back(json{
          {"range", range_json(placed.range)},
          {"severity", record.code == ResultCode::WARNING ? SEVERITY_WARNING : SEVERITY_ERROR},
          {"code", code_number(record.code)},
          {"source", std::string(lsp_source_name())},
          {"message", check_message(record.code, record.whole_note_count, server_.language_)}});
    }
    json params{{"uri", uri}, {"diagnostics", std::move(list)}};
    if (!version.is_null()) {
      params["version"] = version;
    }
    send(json{{"jsonrpc", "2.0"},
              {"method", "textDocument/publishDiagnostics"},
              {"params", std::move(params)}});
  }

  // Null for a document that is not open, which the callers answer with null or an empty list and
  // not with an error. The pointer leads into documents_ and holds only until that document is
  // checked again or closed.
  const CheckedDocument* document_of(const json& params) {
    const std::string uri = string_field(field(params, "textDocument"), "uri");
    const auto found = server_.documents_.find(uri);
    return found == server_.documents_.end() ? nullptr : &found->second.checked;
  }

  json hover(const json& params) {
    // Read before the document is looked up, so a bad position is an error even for a document
    // that is not open.
    const Position position = read_position(field(params, "position"));
    const CheckedDocument* document = document_of(params);
    const PlacedExpansion* expansion =
        document == nullptr ? nullptr : expansion_at(*document, position);
    if (expansion == nullptr) {
      return nullptr;
    }
    return json{{"contents", {{"kind", "markdown"}, {"value", hover_markdown(expansion->note)}}},
                {"range", range_json(expansion->range)}};
  }

  json inlay_hints(const json& params) {
    const Range range = read_range(field(params, "range"));
    const CheckedDocument* document = document_of(params);
    json hints = json::array();
    if (document == nullptr) {
      return hints;
    }
    for (const PlacedExpansion& expansion : document->expansions) {
      const Position at = expansion.range.end;
      // A hint stands at the end of its expansion, and both ends of the range count. Positions
      // compare by line, then by character: for a range from 10:0 to 20:0 a hint at 20:0 is kept
      // and one at 20:1 is left out.
      if (at < range.start || range.end < at) {
        continue;
      }
      hints.push_back(json{{"position", position_json(at)},
                           {"label", expansion_hint(utf8(expansion.note.expansion))},
                           {"paddingLeft", true}});
    }
    return hints;
  }

  json code_actions(const json& params) {
    const Range range = read_range(field(params, "range"));
    const std::string uri = string_field(field(params, "textDocument"), "uri");
    const CheckedDocument* document = document_of(params);
    json actions = json::array();
    if (document == nullptr) {
      return actions;
    }
    for (const PlacedExpansion* expansion : expansions_touching(*document, range)) {
      json edit{{"range", range_json(expansion->range)},
                {"newText", utf8(expansion->note.expansion)}};
      // `changes` is an object keyed by URI, made here by the double braces around a single pair;
      // json::array keeps its one edit a list, as the protocol wants.
      actions.push_back(json{{"title", std::string(replace_action_title())},
                             {"kind", "refactor.rewrite"},
                             {"edit", {{"changes", {{uri, json::array({std::move(edit)})}}}}}});
    }
    return actions;
  }

  LanguageServer& server_;
  std::vector<std::string>& out_;
};

void LanguageServer::handle(std::string_view body, std::vector<std::string>& out) {
  ServerSession session(*this, out);
  session.handle(body);
}

}  // namespace vodiv
