#include "lsp/session/server.h"

#include <new>
#include <nlohmann/json.hpp>

#include "check/options.h"
#include "lsp/features/completion.h"
#include "lsp/features/lsp_messages.h"
#include "lsp/features/quick_fixes.h"
#include "lsp/features/semantic_tokens.h"
#include "lsp/features/signature_help.h"
#include "lsp/protocol/protocol.h"
#include "lsp/session/outline_answers.h"

namespace vodiv {

namespace {

using nlohmann::json;

enum DiagnosticSeverity : int { SEVERITY_ERROR = 1, SEVERITY_WARNING = 2 };
enum TextDocumentSyncKind : int { SYNC_FULL = 1 };

// A request's result as JSON text, or the error it gives.
struct Answer {
  std::string result;
  int error_code = 0;
  std::string error_message;
  TextProducer produce_result;  // in place of the text, for one that may be long
};

Answer result_of(std::string text) {
  Answer answer;
  answer.result = std::move(text);
  return answer;
}

Answer failure(int code, std::string message) {
  Answer answer;
  answer.error_code = code;
  answer.error_message = std::move(message);
  return answer;
}

Answer invalid_params(const std::string& detail) {
  return failure(INVALID_PARAMS, invalid_params_text(detail));
}

void append_diagnostic(std::string& out, const PlacedDiagnostic& placed, MessageLanguage language) {
  out += "{\"code\":";
  out += std::to_string(code_number(placed.code));
  out += ",\"message\":";
  append_json_string(out, check_message(placed.code, placed.whole_note_count, language));
  out += ",\"range\":";
  append_range(out, placed.range);
  out += ",\"severity\":";
  out += std::to_string(placed.code == ResultCode::WARNING ? SEVERITY_WARNING : SEVERITY_ERROR);
  out += ",\"source\":";
  append_json_string(out, lsp_source_name());
  out += '}';
}

enum CompletionKind : int { COMPLETION_SNIPPET = 15 };
enum InsertTextFormat : int { INSERT_SNIPPET = 2 };

json range_json(const Range& range) {
  const auto position = [](const Position& at) {
    return json{{"line", at.line}, {"character", at.character}};
  };
  return json{{"start", position(range.start)}, {"end", position(range.end)}};
}

json completion_items(const BraceCompletion& completion) {
  json items = json::array();
  for (const BraceSnippet& snippet : completion.snippets) {
    items.push_back(json{
        {"label", snippet.label},
        {"kind", COMPLETION_SNIPPET},
        {"detail", snippet.detail},
        {"documentation", {{"kind", "markdown"}, {"value", snippet.documentation}}},
        {"insertTextFormat", INSERT_SNIPPET},
        {"sortText", std::to_string(items.size())},
        {"textEdit", {{"range", range_json(completion.replaced)}, {"newText", snippet.snippet}}}});
  }
  return items;
}

}  // namespace

// One message's handling, with the server's state at hand.
class ServerSession {
 public:
  ServerSession(LanguageServer& server, ServerOutput& out) : server_(server), out_(out) {}

  void handle(ParsedMessage& parsed) {
    if (!parsed.valid) {
      send(error_response_text(nullptr, PARSE_ERROR, parse_error_text()));
      return;
    }
    if (parsed.too_deep) {
      too_deep(parsed.value);
      return;
    }
    if (!parsed.value.is_object()) {
      send(error_response_text(nullptr, INVALID_REQUEST, invalid_request_text()));
      return;
    }
    const Envelope envelope = read_envelope(parsed.value);
    json no_params = json::object();
    json& params = envelope.params != nullptr ? *envelope.params : no_params;
    switch (envelope.kind) {
      case Envelope::Kind::REQUEST:
        request(*envelope.id, envelope.method, params);
        break;
      case Envelope::Kind::NOTIFICATION:
        notification(envelope.method, params);
        break;
      case Envelope::Kind::RESPONSE:
        break;
      case Envelope::Kind::INVALID:
        send(error_response_text(envelope.id, INVALID_REQUEST, invalid_request_text()));
        break;
    }
  }

 private:
  using RequestHandler = Answer (ServerSession::*)(json& params);
  using NotificationHandler = void (ServerSession::*)(json& params);
  struct RequestMethod {
    std::string_view name;
    RequestHandler handle;
  };
  struct NotificationMethod {
    std::string_view name;
    NotificationHandler handle;
  };

  void send(std::string message) {
    out_.messages.push_back(OutgoingMessage{std::move(message), {}});
  }

  // Nothing of a message nested too deep is read but whether it asks.
  void too_deep(json& message) {
    const std::string reason = too_deep_text(kMaxNesting);
    const Envelope envelope = read_envelope(message);
    if (envelope.id != nullptr && envelope.kind != Envelope::Kind::RESPONSE) {
      send(error_response_text(envelope.id, INVALID_REQUEST, reason));
    } else {
      out_.notes.push_back(skipped_message_text(reason));
    }
  }

  void request(const json& id, const std::string& method, json& params) {
    if (method == "initialize") {
      if (server_.initialized_) {
        send(error_response_text(&id, INVALID_REQUEST, invalid_request_text()));
        return;
      }
    } else if (!server_.initialized_) {
      send(error_response_text(&id, SERVER_NOT_INITIALIZED, not_initialized_text()));
      return;
    } else if (server_.shut_down_) {
      send(error_response_text(&id, INVALID_REQUEST, shutting_down_text()));
      return;
    }
    Answer answer = answer_to(method, params);
    if (answer.error_code != 0) {
      send(error_response_text(&id, answer.error_code, answer.error_message));
    } else if (answer.produce_result) {
      out_.messages.push_back(OutgoingMessage{
          {},
          [id_text = json_text(id), produce = std::move(answer.produce_result)](TextPieces& out) {
            out.text() += "{\"id\":";
            out.text() += id_text;
            out.text() += ",\"jsonrpc\":\"2.0\",\"result\":";
            produce(out);
            out.text() += '}';
          }});
    } else {
      send(result_response_text(id, answer.result));
    }
  }

  Answer answer_to(const std::string& method, json& params) {
    static const RequestMethod kRequests[] = {
        {"initialize", &ServerSession::initialize},
        {"shutdown", &ServerSession::shutdown},
        {"textDocument/hover", &ServerSession::hover},
        {"textDocument/inlayHint", &ServerSession::inlay_hints},
        {"textDocument/codeAction", &ServerSession::code_actions},
        {"textDocument/semanticTokens/full", &ServerSession::semantic_tokens},
        {"textDocument/documentSymbol", &ServerSession::document_symbols},
        {"textDocument/foldingRange", &ServerSession::folding_ranges},
        {"textDocument/signatureHelp", &ServerSession::signature_help},
        {"textDocument/completion", &ServerSession::completion},
    };
    for (const RequestMethod& known : kRequests) {
      if (known.name != method) {
        continue;
      }
      try {
        return (this->*known.handle)(params);
      } catch (const std::bad_alloc&) {
        throw;
      } catch (const std::exception&) {
        return failure(INTERNAL_ERROR, std::string(internal_error_text()));
      }
    }
    return failure(METHOD_NOT_FOUND, method_not_found_text(method));
  }

  // A notification that cannot be carried out is dropped: there is no one
  // to tell.
  void notification(const std::string& method, json& params) {
    if (method == "exit") {
      server_.exit_requested_ = true;
      return;
    }
    if (!server_.initialized_ || server_.shut_down_) {
      return;
    }
    static const NotificationMethod kNotifications[] = {
        {"textDocument/didOpen", &ServerSession::did_open},
        {"textDocument/didChange", &ServerSession::did_change},
        {"textDocument/didClose", &ServerSession::did_close},
    };
    for (const NotificationMethod& known : kNotifications) {
      if (known.name != method) {
        continue;
      }
      try {
        (this->*known.handle)(params);
      } catch (const std::bad_alloc&) {
        throw;
      } catch (const std::exception&) {
      }
      return;
    }
  }

  Answer initialize(json& params) {
    const InitializeOptions options = decode_initialize(params);
    server_.encoding_ = options.utf8 ? PositionEncoding::UTF8 : PositionEncoding::UTF16;
    server_.workspace_.set_encoding(server_.encoding_);
    if (!options.locale.empty()) {
      server_.language_ = language_from_locale(options.locale.c_str(), nullptr, nullptr);
    }
    server_.initialized_ = true;
    const json result{
        {"capabilities",
         {{"positionEncoding", server_.encoding_ == PositionEncoding::UTF8 ? "utf-8" : "utf-16"},
          {"textDocumentSync", {{"openClose", true}, {"change", SYNC_FULL}}},
          {"hoverProvider", true},
          {"inlayHintProvider", true},
          {"signatureHelpProvider", {{"triggerCharacters", json::array({"}", ","})}}},
          {"codeActionProvider",
           {{"codeActionKinds", json::array({"quickfix", "refactor.rewrite"})}}},
          {"completionProvider", {{"triggerCharacters", json::array({"{"})}}},
          {"semanticTokensProvider",
           {{"legend",
             {{"tokenTypes", kSemanticTokenTypes}, {"tokenModifiers", kSemanticTokenModifiers}}},
            {"full", true}}},
          {"documentSymbolProvider", true},
          {"foldingRangeProvider", true}}},
        {"serverInfo", {{"name", "vodiv-lsp"}, {"version", server_.version_}}}};
    return result_of(json_text(result));
  }

  Answer shutdown(json&) {
    server_.shut_down_ = true;
    return result_of("null");
  }

  Answer hover(json& params) {
    DocumentPosition decoded;
    std::string error;
    if (!decode_position_params(params, decoded, error)) {
      return invalid_params(error);
    }
    const std::optional<HoverAnswer> answer =
        hover_answer(server_.workspace_.find(decoded.uri), decoded.position, server_.language_);
    if (!answer.has_value()) {
      return result_of("null");
    }
    std::string text = "{\"contents\":{\"kind\":\"markdown\",\"value\":";
    append_json_string(text, answer->markdown);
    text += "},\"range\":";
    append_range(text, answer->range);
    text += '}';
    return result_of(std::move(text));
  }

  Answer inlay_hints(json& params) {
    DocumentRange decoded;
    std::string error;
    if (!decode_range_params(params, decoded, error)) {
      return invalid_params(error);
    }
    Answer answer;
    answer.produce_result = [document = server_.workspace_.find(decoded.uri),
                             range = decoded.range](TextPieces& out) {
      out.text() += '[';
      bool first = true;
      visit_hints(document, range, [&](const ExpansionAnswer& hint) {
        out.text() += first ? "{\"label\":" : ",{\"label\":";
        first = false;
        append_json_string(out.text(), expansion_hint(hint.text));
        out.text() += ",\"paddingLeft\":true,\"position\":";
        append_position(out.text(), hint.range.end);
        out.text() += '}';
        out.flush_if_full();
      });
      out.text() += ']';
    };
    return answer;
  }

  Answer code_actions(json& params) {
    DocumentRange decoded;
    std::string error;
    if (!decode_range_params(params, decoded, error)) {
      return invalid_params(error);
    }
    std::string uri_key;
    append_json_string(uri_key, decoded.uri);
    Answer answer;
    answer.produce_result = [document = server_.workspace_.find(decoded.uri), range = decoded.range,
                             uri_key, language = server_.language_](TextPieces& out) {
      out.text() += '[';
      bool first = true;
      visit_replacements(document, range, [&](const ExpansionAnswer& replacement) {
        out.text() += first ? "{\"edit\":{\"changes\":{" : ",{\"edit\":{\"changes\":{";
        first = false;
        out.text() += uri_key;
        out.text() += ":[{\"newText\":";
        append_json_string(out.text(), replacement.text);
        out.text() += ",\"range\":";
        append_range(out.text(), replacement.range);
        out.text() += "}]}},\"kind\":\"refactor.rewrite\",\"title\":";
        append_json_string(out.text(), replace_action_title());
        out.text() += '}';
        out.flush_if_full();
      });
      visit_quick_fixes(document, range, language, [&](const QuickFix& fix) {
        out.text() += first ? "{\"diagnostics\":[" : ",{\"diagnostics\":[";
        first = false;
        append_diagnostic(out.text(), *fix.diagnostic, language);
        out.text() += "],\"edit\":{\"changes\":{";
        out.text() += uri_key;
        out.text() += ":[{\"newText\":";
        append_json_string(out.text(), fix.new_text);
        out.text() += ",\"range\":";
        append_range(out.text(), fix.range);
        out.text() += "}]}},\"kind\":\"quickfix\",\"title\":";
        append_json_string(out.text(), fix.title);
        out.text() += '}';
        out.flush_if_full();
      });
      out.text() += ']';
    };
    return answer;
  }

  // The outline answers take a whole document and nothing else.
  template <typename Produce>
  Answer whole_document_answer(json& params, Produce produce) {
    std::string uri;
    std::string error;
    if (!decode_document_params(params, uri, error)) {
      return invalid_params(error);
    }
    Answer answer;
    answer.produce_result = produce(server_.workspace_.find(uri));
    return answer;
  }

  Answer semantic_tokens(json& params) {
    return whole_document_answer(params, semantic_tokens_result);
  }

  Answer document_symbols(json& params) {
    return whole_document_answer(params, [this](const CheckedDocument* document) {
      return document_symbols_result(document, server_.language_);
    });
  }

  Answer folding_ranges(json& params) {
    return whole_document_answer(params, folding_ranges_result);
  }

  Answer signature_help(json& params) {
    DocumentPosition decoded;
    std::string error;
    if (!decode_position_params(params, decoded, error)) {
      return invalid_params(error);
    }
    const std::optional<SignatureAnswer> answer = signature_help_answer(
        server_.workspace_.find(decoded.uri), decoded.position, server_.language_);
    if (!answer.has_value()) {
      return result_of("null");
    }
    json parameters = json::array();
    for (const SignatureParameter& parameter : answer->parameters) {
      parameters.push_back(
          {{"label", parameter.label}, {"documentation", parameter.documentation}});
    }
    const json signature{{"label", answer->label},
                         {"documentation", answer->documentation},
                         {"parameters", parameters}};
    return result_of(json_text(json{{"signatures", json::array({signature})},
                                    {"activeSignature", 0},
                                    {"activeParameter", answer->active_parameter}}));
  }

  Answer completion(json& params) {
    DocumentPosition decoded;
    std::string error;
    if (!decode_position_params(params, decoded, error)) {
      return invalid_params(error);
    }
    const std::optional<BraceCompletion> found =
        brace_completion(server_.workspace_.find(decoded.uri), decoded.position, server_.language_);
    return result_of(json_text(found.has_value() ? completion_items(*found) : json::array()));
  }

  void did_open(json& params) {
    DocumentContent content;
    std::string error;
    if (decode_did_open(params, content, error)) {
      open(content);
    }
  }

  void did_change(json& params) {
    DocumentContent content;
    std::string error;
    if (decode_did_change(params, content, error)) {
      open(content);
    }
  }

  void did_close(json& params) {
    std::string uri;
    std::string error;
    if (decode_did_close(params, uri, error)) {
      server_.workspace_.close(uri);
      publish(uri, nullptr, nullptr);
    }
  }

  void open(DocumentContent& content) {
    const Workspace::Document& document =
        server_.workspace_.open(content.uri, std::move(content.text), content.version);
    publish(content.uri, &document.version, &document.checked.diagnostics());
  }

  // Produced in pieces: a song with an error on every line has millions.
  // None for a document that was closed.
  void publish(const std::string& uri, const long long* version,
               const std::deque<PlacedDiagnostic>* diagnostics) {
    std::string tail = "],\"uri\":";
    append_json_string(tail, uri);
    if (version != nullptr) {
      tail += ",\"version\":";
      tail += std::to_string(*version);
    }
    tail += "}}";
    out_.messages.push_back(OutgoingMessage{
        {}, [diagnostics, language = server_.language_, tail = std::move(tail)](TextPieces& out) {
          out.text() +=
              "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/publishDiagnostics\","
              "\"params\":{\"diagnostics\":[";
          for (size_t index = 0; diagnostics != nullptr && index < diagnostics->size(); ++index) {
            out.text() += index == 0 ? "" : ",";
            append_diagnostic(out.text(), (*diagnostics)[index], language);
            out.flush_if_full();
          }
          out.text() += tail;
        }});
  }

  LanguageServer& server_;
  ServerOutput& out_;
};

ReceivedMessage LanguageServer::receive(std::string& body) {
  ReceivedMessage message;
  message.parsed = parse_message(body);
  std::string().swap(body);
  if (!message.parsed.valid || message.parsed.too_deep || !message.parsed.value.is_object()) {
    return message;
  }
  const Envelope envelope = read_envelope(message.parsed.value);
  if (envelope.kind == Envelope::Kind::NOTIFICATION &&
      envelope.method == "textDocument/didChange" && envelope.params != nullptr &&
      !decode_changed_uri(*envelope.params, message.changed_uri)) {
    message.changed_uri.clear();
  }
  return message;
}

void LanguageServer::let_go_of_replaced(const ReceivedMessage& message) {
  // A change that will be taken: the server takes changes only between
  // its initialize and its shutdown.
  if (initialized_ && !shut_down_ && !message.changed_uri.empty()) {
    workspace_.close(message.changed_uri);
  }
}

void LanguageServer::handle(ReceivedMessage& message, ServerOutput& out) {
  ServerSession session(*this, out);
  session.handle(message.parsed);
}

void LanguageServer::handle(std::string& body, ServerOutput& out) {
  ReceivedMessage message = receive(body);
  handle(message, out);
}

}  // namespace vodiv
