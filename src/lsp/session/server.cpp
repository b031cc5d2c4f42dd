/*
 * Takes a message body through parsing, dispatch and answering for the language server. receive()
 * parses the body without touching the server's state, and handle() gives the result to a
 * MessageDispatch, which checks the envelope and the session's stage and then runs the handler
 * found by the method's name. Handlers decode their params, look the document up in the workspace
 * and return a RequestResult, or publish diagnostics for a notification. What goes out is appended
 * to Replies. ServerState carries the negotiated settings and the open documents from one message
 * to the next.
 */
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
  // Read in the order error, producer, text: a nonzero error_code wins, then a producer that is
  // set, and the text is sent when there is neither.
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

// The code must not be 0, which request() reads as success.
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
  // Made for a single message; it holds references, so the state and the replies must outlive it.
  MessageDispatch(ServerState& state, Replies& out) : state_(state), out_(out) {}

  // The checks run from the outside in: text that did not parse has no value to look at, a value
  // nested too deep goes its own way before its shape is judged, and an envelope is read from an
  // object. The first and third failures are answered with a null id, since no id has been read.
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
    // Stands in for params left out, so that handlers can take a reference; the decoders then
    // judge the empty object like any other.
    json no_params = json::object();
    json& params = envelope.params != nullptr ? *envelope.params : no_params;
    switch (envelope.kind) {
      case Envelope::Kind::REQUEST:
        request(*envelope.id, envelope.method, params);
        break;
      case Envelope::Kind::NOTIFICATION:
        notification(envelope.method, params);
        break;
      // The server sends no requests of its own, so a response answers nothing and is dropped.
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
    // Something with an id that is not a response gets an error, even if its envelope is otherwise
    // invalid. The rest has nobody waiting for an answer and leaves a note instead.
    if (envelope.id != nullptr && envelope.kind != Envelope::Kind::RESPONSE) {
      send(error_message(envelope.id, INVALID_REQUEST, reason));
    } else {
      out_.notes.push_back(skipped_message_text(reason));
    }
  }

  // Holds requests to the session's order: initialize once, then the others, and nothing but
  // errors after shutdown. A second initialize is refused whether or not a shutdown came between,
  // because initialized is never reset.
  void request(const json& id, const std::string& method, json& params) {
    if (method == "initialize") {
      if (state_.initialized) {
        send(error_message(&id, INVALID_REQUEST, invalid_request_text()));
        return;
      }
    } else if (!state_.initialized) {
      send(error_message(&id, SERVER_NOT_INITIALIZED, not_initialized_text()));
      return;
    } else if (state_.shut_down) {
      send(error_message(&id, INVALID_REQUEST, shutting_down_text()));
      return;
    }
    RequestResult result = run_request(method, params);
    if (result.error_code != 0) {
      send(error_message(&id, result.error_code, result.error_message));
    } else if (result.produce) {
      send(result_message(id, std::move(result.produce)));
    } else {
      send(result_message(id, result.text));
    }
  }

  // Looks the method up by its exact name. A handler's exception becomes an internal error for
  // this one request, so the session goes on, but running out of memory is passed up to the
  // caller. The pieces of a produced result are not written inside this try, so their exceptions
  // are not caught here.
  RequestResult run_request(const std::string& method, json& params) {
    static const RequestMethod kRequests[] = {
        {"initialize", &MessageDispatch::initialize},
        {"shutdown", &MessageDispatch::shutdown},
        {"textDocument/hover", &MessageDispatch::hover},
        {"textDocument/inlayHint", &MessageDispatch::inlay_hints},
        {"textDocument/codeAction", &MessageDispatch::code_actions},
        {"textDocument/semanticTokens/full", &MessageDispatch::semantic_tokens},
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
    // Tested before the session's stage, so that exit works without an initialize and after a
    // shutdown.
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
    // An unknown method falls out of the loop without a trace, as a notification has no reply to
    // carry an error.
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
    // The workspace learns the encoding before a document can be opened, since notifications about
    // documents are dropped until initialized is set below.
    state_.workspace.set_encoding(state_.encoding);
    // Without a locale, the language given to the constructor stays.
    if (!options.locale.empty()) {
      state_.language = language_from_locale(options.locale.c_str(), nullptr, nullptr);
    }
    // Set after the options are read, so an exception while decoding them leaves the server
    // uninitialized and the client may try again.
    state_.initialized = true;
    return result_text(capabilities_result(state_.encoding, state_.version));
  }

  // Frees nothing and stops nothing: the flag makes later requests fail, drops later notifications
  // except exit, and turns the exit status from 1 to 0.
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
    // Sent as a producer rather than as text, because the hints of a long range may be long.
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

  RequestResult semantic_tokens(json& params) {
    return whole_document_result(params, semantic_tokens_result);
  }

  RequestResult document_symbols(json& params) {
    // Capturing this is enough: the lambda is called before whole_document_result returns, and the
    // language is copied into the answer.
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

  // A change brings the document's whole new text, so it takes the same way as an opening.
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
      state_.workspace.close(uri);
      // Null diagnostics make the editor clear what it still shows for the closed document.
      publish(PublishedDiagnostics{uri, nullptr, nullptr, state_.language});
    }
  }

  // Moves the text out of content, which keeps its uri for the publishing. The version and the
  // diagnostics are passed as pointers into the workspace's own document, not into content.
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
};

}  // namespace

// The language is a starting value, which initialize replaces when the client names a locale.
LanguageServer::LanguageServer(MessageLanguage environment_language, std::string_view version) {
  state_.language = environment_language;
  state_.version = version;
}

ReceivedMessage LanguageServer::receive(std::string& body) {
  ParsedMessage parsed = parse_message(body);
  // The swap gives the body's memory back at once, where clear() could keep the capacity.
  std::string().swap(body);
  ReceivedMessage message;
  // Finds the uri that a didChange is about, so that the old document can be let go of before the
  // change is handled. An empty changed_uri means there is none, and a uri that fails to decode is
  // cleared to say the same. The envelope is used up here before parsed is moved away; dispatch
  // reads it anew.
  if (parsed.valid && !parsed.too_deep && parsed.value.is_object()) {
    const Envelope envelope = read_envelope(parsed.value);
    if (envelope.kind == Envelope::Kind::NOTIFICATION &&
        envelope.method == "textDocument/didChange" && envelope.params != nullptr &&
        !decode_changed_uri(*envelope.params, message.changed_uri)) {
      message.changed_uri.clear();
    }
  }
  message.reading = std::move(parsed);
  return message;
}

// Meant to come between receive and handle, so the old document is gone before the new text is
// checked. Token answers keep a pointer to their document, so they must be written out before this
// call.
void LanguageServer::let_go_of_replaced(const ReceivedMessage& message) {
  // A change that will be taken: the server takes changes only between
  // its initialize and its shutdown.
  if (state_.initialized && !state_.shut_down && !message.changed_uri.empty()) {
    state_.workspace.close(message.changed_uri);
  }
}

void LanguageServer::handle(ReceivedMessage& message, Replies& out) {
  // The pointer form of any_cast gives null instead of throwing, so a message that did not come
  // from receive() is ignored.
  auto* parsed = std::any_cast<ParsedMessage>(&message.reading);
  if (parsed != nullptr) {
    MessageDispatch(state_, out).dispatch(*parsed);
  }
}

void LanguageServer::handle(std::string& body, Replies& out) {
  ReceivedMessage message = receive(body);
  handle(message, out);
}

}  // namespace vodiv
