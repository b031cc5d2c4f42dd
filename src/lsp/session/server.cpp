#include "lsp/session/server.h"

#include <new>
#include <nlohmann/json.hpp>

#include "check/options.h"
#include "lsp/features/completion.h"
#include "lsp/features/construct_answers.h"
#include "lsp/features/lsp_messages.h"
#include "lsp/features/signature_help.h"
#include "lsp/protocol/encoding.h"
#include "lsp/protocol/protocol.h"
#include "lsp/session/answers.h"
#include "lsp/transport/transport_messages.h"

namespace vodiv {

namespace {

using nlohmann::json;

// What a request gives: its result as JSON text, or produced in pieces for
// one that may be long, or the error it raises.
struct RequestResult {
  std::string text;
  TextProducer produce;
  int error_code = 0;
  std::string error_message;
};

RequestResult result_text(std::string text) {
  RequestResult result;
  result.text = std::move(text);
  return result;
}

RequestResult result_produced(TextProducer produce) {
  RequestResult result;
  result.produce = std::move(produce);
  return result;
}

RequestResult failure(int code, std::string message) {
  RequestResult result;
  result.error_code = code;
  result.error_message = std::move(message);
  return result;
}

RequestResult invalid_params(const std::string& detail) {
  return failure(INVALID_PARAMS, invalid_params_text(detail));
}

// One message's handling: its envelope read, its method found and run
// with the server's state at hand.
class MessageDispatch {
 public:
  MessageDispatch(ServerState& state, Replies& out) : state_(state), out_(out) {}
  MessageDispatch(ServerState& state, Replies& out, const ReceivedMessage& message)
      : state_(state), out_(out), applied_(message.applied), cancelled_(message.cancelled) {}

  void dispatch(ParsedMessage& parsed) {
    if (!parsed.valid) {
      send(error_message(nullptr, PARSE_ERROR, parse_error_text()));
      return;
    }
    if (parsed.too_deep) {
      too_deep(parsed.value);
      return;
    }
    if (!parsed.value.is_object()) {
      send(error_message(nullptr, INVALID_REQUEST, invalid_request_text()));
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
        send(error_message(envelope.id, INVALID_REQUEST, invalid_request_text()));
        break;
    }
  }

 private:
  using RequestHandler = RequestResult (MessageDispatch::*)(json& params);
  using NotificationHandler = void (MessageDispatch::*)(json& params);
  struct RequestMethod {
    std::string_view name;
    RequestHandler handle;
  };
  struct NotificationMethod {
    std::string_view name;
    NotificationHandler handle;
  };

  void send(OutgoingMessage message) { out_.messages.push_back(std::move(message)); }

  // Nothing of a message nested too deep is read but whether it asks.
  void too_deep(json& message) {
    const std::string reason = too_deep_text(kMaxNesting);
    const Envelope envelope = read_envelope(message);
    if (envelope.id != nullptr && envelope.kind != Envelope::Kind::RESPONSE) {
      send(error_message(envelope.id, INVALID_REQUEST, reason));
    } else {
      out_.notes.push_back(skipped_message_text(reason));
    }
  }

  void request(const json& id, const std::string& method, json& params) {
    if (method == "initialize") {
      if (state_.initialized) {
        send(error_message(&id, INVALID_REQUEST, already_initialized_text()));
        return;
      }
    } else if (!state_.initialized) {
      send(error_message(&id, SERVER_NOT_INITIALIZED, not_initialized_text()));
      return;
    } else if (state_.shut_down) {
      send(error_message(&id, INVALID_REQUEST, shutting_down_text()));
      return;
    }
    if (cancelled_) {
      send(error_message(&id, REQUEST_CANCELLED, request_cancelled_text()));
      return;
    }
    RequestResult result = run_request(method, params);
    if (result.error_code != 0) {
      send(error_message(&id, result.error_code, result.error_message));
    } else if (result.produce) {
      send(result_message(id, std::move(result.produce), request_cancelled_text()));
    } else {
      send(result_message(id, result.text));
    }
  }

  RequestResult run_request(const std::string& method, json& params) {
    static const RequestMethod kRequests[] = {
        {"initialize", &MessageDispatch::initialize},
        {"shutdown", &MessageDispatch::shutdown},
        {"textDocument/hover", &MessageDispatch::hover},
        {"textDocument/inlayHint", &MessageDispatch::inlay_hints},
        {"textDocument/codeAction", &MessageDispatch::code_actions},
        {"textDocument/semanticTokens/full", &MessageDispatch::semantic_tokens},
        {"textDocument/semanticTokens/range", &MessageDispatch::semantic_tokens_range},
        {"textDocument/semanticTokens/full/delta", &MessageDispatch::semantic_tokens_delta},
        {"textDocument/documentSymbol", &MessageDispatch::document_symbols},
        {"textDocument/foldingRange", &MessageDispatch::folding_ranges},
        {"textDocument/signatureHelp", &MessageDispatch::signature_help},
        {"textDocument/completion", &MessageDispatch::completion},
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
      state_.exit_requested = true;
      return;
    }
    if (!state_.initialized || state_.shut_down) {
      return;
    }
    static const NotificationMethod kNotifications[] = {
        {"textDocument/didOpen", &MessageDispatch::did_open},
        {"textDocument/didChange", &MessageDispatch::did_change},
        {"textDocument/didClose", &MessageDispatch::did_close},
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

  RequestResult initialize(json& params) {
    const InitializeOptions options = decode_initialize(params);
    state_.encoding = options.utf8 ? PositionEncoding::UTF8 : PositionEncoding::UTF16;
    state_.workspace.set_encoding(state_.encoding);
    if (!options.locale.empty()) {
      state_.language = language_from_locale(options.locale.c_str(), nullptr, nullptr);
    }
    state_.initialized = true;
    return result_text(capabilities_result(state_.encoding, state_.version));
  }

  RequestResult shutdown(json&) {
    state_.shut_down = true;
    return result_text("null");
  }

  RequestResult hover(json& params) {
    DocumentPosition decoded;
    std::string error;
    if (!decode_position_params(params, decoded, error)) {
      return invalid_params(error);
    }
    return result_text(hover_result(
        hover_answer(state_.workspace.find(decoded.uri), decoded.position, state_.language)));
  }

  RequestResult inlay_hints(json& params) {
    DocumentRange decoded;
    std::string error;
    if (!decode_range_params(params, decoded, error)) {
      return invalid_params(error);
    }
    return result_produced(inlay_hints_result(state_.workspace.find(decoded.uri), decoded.range));
  }

  RequestResult code_actions(json& params) {
    DocumentRange decoded;
    std::string error;
    if (!decode_range_params(params, decoded, error)) {
      return invalid_params(error);
    }
    return result_produced(code_actions_result(state_.workspace.find(decoded.uri), decoded.range,
                                               decoded.uri, state_.language));
  }

  // The outline answers take a whole document and nothing else.
  template <typename Produce>
  RequestResult whole_document_result(json& params, Produce produce) {
    std::string uri;
    std::string error;
    if (!decode_document_params(params, uri, error)) {
      return invalid_params(error);
    }
    return result_produced(produce(state_.workspace.find(uri)));
  }

  // All the tokens, told to a new digest for a delta to follow.
  RequestResult all_tokens(const std::string& uri) {
    ServerState::TokenAnswer& answer = state_.token_answers[uri];
    answer.result_id = std::to_string(++state_.token_results);
    answer.digest = std::make_shared<TokenDigest>();
    TokensAsked asked;
    asked.document = state_.workspace.find(uri);
    asked.result_id = answer.result_id;
    asked.digest = answer.digest;
    return result_produced(semantic_tokens_result(std::move(asked)));
  }

  RequestResult semantic_tokens(json& params) {
    std::string uri;
    std::string error;
    if (!decode_document_params(params, uri, error)) {
      return invalid_params(error);
    }
    return all_tokens(uri);
  }

  RequestResult semantic_tokens_range(json& params) {
    DocumentRange decoded;
    std::string error;
    if (!decode_range_params(params, decoded, error)) {
      return invalid_params(error);
    }
    TokensAsked asked;
    asked.document = state_.workspace.find(decoded.uri);
    asked.range = decoded.range;
    return result_produced(semantic_tokens_result(std::move(asked)));
  }

  // The edit from the answer the client names, or all the tokens when the
  // server no longer knows it.
  RequestResult semantic_tokens_delta(json& params) {
    std::string uri;
    std::string previous;
    std::string error;
    if (!decode_delta_params(params, uri, previous, error)) {
      return invalid_params(error);
    }
    const auto known = state_.token_answers.find(uri);
    const CheckedDocument* document = state_.workspace.find(uri);
    if (document == nullptr || known == state_.token_answers.end() ||
        known->second.result_id != previous || !known->second.digest->complete) {
      return all_tokens(uri);
    }
    auto digest = std::make_shared<TokenDigest>(digest_tokens(*document));
    TokensAsked asked;
    asked.document = document;
    asked.splice = splice_tokens(*known->second.digest, *digest);
    known->second.result_id = std::to_string(++state_.token_results);
    known->second.digest = std::move(digest);
    asked.result_id = known->second.result_id;
    return result_produced(semantic_tokens_result(std::move(asked)));
  }

  RequestResult document_symbols(json& params) {
    return whole_document_result(params, [this](const CheckedDocument* document) {
      return document_symbols_result(document, state_.language);
    });
  }

  RequestResult folding_ranges(json& params) {
    return whole_document_result(params, folding_ranges_result);
  }

  RequestResult signature_help(json& params) {
    DocumentPosition decoded;
    std::string error;
    if (!decode_position_params(params, decoded, error)) {
      return invalid_params(error);
    }
    return result_text(signature_help_result(signature_help_answer(
        state_.workspace.find(decoded.uri), decoded.position, state_.language)));
  }

  RequestResult completion(json& params) {
    DocumentPosition decoded;
    std::string error;
    if (!decode_position_params(params, decoded, error)) {
      return invalid_params(error);
    }
    return result_text(completion_result(
        brace_completion(state_.workspace.find(decoded.uri), decoded.position, state_.language)));
  }

  void did_open(json& params) {
    DocumentContent content;
    std::string error;
    if (decode_did_open(params, content, error)) {
      open(content);
    }
  }

  void did_change(json& params) {
    DocumentChanges changes;
    std::string error;
    if (!decode_did_change(params, changes, error)) {
      return;
    }
    if (applied_) {
      changes.changes.clear();
    }
    const Workspace::Document* document = state_.workspace.change(changes, true);
    if (document != nullptr) {
      publish(PublishedDiagnostics{changes.uri, &document->version,
                                   &document->checked.diagnostics(), state_.language});
    }
  }

  void did_close(json& params) {
    std::string uri;
    std::string error;
    if (decode_did_close(params, uri, error)) {
      state_.workspace.close(uri);
      state_.token_answers.erase(uri);
      publish(PublishedDiagnostics{uri, nullptr, nullptr, state_.language});
    }
  }

  void open(DocumentContent& content) {
    const Workspace::Document& document =
        state_.workspace.open(content.uri, std::move(content.text), content.version);
    publish(PublishedDiagnostics{content.uri, &document.version, &document.checked.diagnostics(),
                                 state_.language});
  }

  void publish(const PublishedDiagnostics& published) {
    send(notification_message("textDocument/publishDiagnostics", diagnostics_params(published)));
  }

  ServerState& state_;
  Replies& out_;
  bool applied_ = false;  // a change to check has been applied already
  bool cancelled_ = false;
};

}  // namespace

LanguageServer::LanguageServer(MessageLanguage environment_language, std::string_view version) {
  state_.language = environment_language;
  state_.version = version;
}

ReceivedMessage LanguageServer::receive(std::string& body) {
  ParsedMessage parsed = parse_message(body);
  std::string().swap(body);
  ReceivedMessage message;
  if (parsed.valid && !parsed.too_deep && parsed.value.is_object()) {
    const Envelope envelope = read_envelope(parsed.value);
    const bool notification = envelope.kind == Envelope::Kind::NOTIFICATION;
    if (notification && envelope.method == "textDocument/didChange" && envelope.params != nullptr &&
        !decode_changed_uri(*envelope.params, message.changed_uri)) {
      message.changed_uri.clear();
    }
    if (envelope.kind == Envelope::Kind::REQUEST) {
      append_id(message.request_id, envelope.id);
    } else if (notification && envelope.method == "$/cancelRequest" && envelope.params != nullptr &&
               envelope.params->is_object()) {
      const auto id = envelope.params->find("id");
      if (id != envelope.params->end() && (id->is_string() || id->is_number_integer())) {
        append_id(message.cancel_of, &*id);
      }
    }
  }
  message.reading = std::move(parsed);
  return message;
}

void LanguageServer::apply_unchecked(ReceivedMessage& message) {
  // The server takes changes only between its initialize and its shutdown.
  auto* parsed = std::any_cast<ParsedMessage>(&message.reading);
  if (parsed == nullptr || !state_.initialized || state_.shut_down || message.changed_uri.empty()) {
    return;
  }
  json* params = read_envelope(parsed->value).params;
  DocumentChanges changes;
  std::string error;
  if (params != nullptr && decode_did_change(*params, changes, error)) {
    state_.workspace.change(changes, false);
  }
}

void LanguageServer::handle(ReceivedMessage& message, Replies& out) {
  auto* parsed = std::any_cast<ParsedMessage>(&message.reading);
  if (parsed != nullptr) {
    MessageDispatch(state_, out, message).dispatch(*parsed);
  }
}

void LanguageServer::handle(std::string& body, Replies& out) {
  ReceivedMessage message = receive(body);
  handle(message, out);
}

}  // namespace vodiv
