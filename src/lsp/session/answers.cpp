/*
 * Writes the JSON of the server's answers directly as text, with keys in alphabetical order, which
 * is why some fields are written earlier or later than one would expect. Short answers come back
 * as strings. Those that can grow long come back as a TextProducer, which writes when it is run
 * and offers to flush after each item. A producer runs after the function that made it has
 * returned, so it captures what it needs; where that is a plain document pointer, the checked
 * document must stay alive and unchanged until the producer is done.
 */
#include "lsp/session/answers.h"

#include <memory>
#include <string>
#include <vector>

#include "check/check_messages.h"
#include "lsp/features/lsp_messages.h"
#include "lsp/features/quick_fixes.h"
#include "lsp/features/semantic_tokens.h"
#include "lsp/features/song_outline.h"

namespace vodiv {

namespace {

enum DiagnosticSeverity : int { SEVERITY_ERROR = 1, SEVERITY_WARNING = 2 };
enum TextDocumentSyncKind : int { SYNC_FULL = 1 };
enum CompletionKind : int { COMPLETION_SNIPPET = 15 };
enum InsertTextFormat : int { INSERT_SNIPPET = 2 };

// ["a","b"]
template <typename Strings>
std::string string_array(const Strings& strings) {
  std::string text = "[";
  for (const auto& string : strings) {
    // A size of 1 means that only the bracket is there, so no comma is due yet. An empty list
    // gives "[]".
    text += text.size() == 1 ? "" : ",";
    append_json_string(text, string);
  }
  return text + ']';
}

void append_diagnostic(std::string& out, const PlacedDiagnostic& placed, MessageLanguage language) {
  out += "{\"code\":";
  out += std::to_string(code_number(placed.code));
  out += ",\"message\":";
  append_json_string(out, check_message(placed.code, placed.whole_note_count, language));
  out += ",\"range\":";
  append_range(out, placed.range);
  out += ",\"severity\":";
  // Any code other than WARNING is sent as an error.
  out += std::to_string(placed.code == ResultCode::WARNING ? SEVERITY_WARNING : SEVERITY_ERROR);
  out += ",\"source\":";
  append_json_string(out, lsp_source_name());
  out += '}';
}

// An edit of one range of the document, as a code action holds it.
void append_edit(std::string& out, const std::string& uri_key, std::string_view new_text,
                 const Range& range) {
  // Writes one member and not a whole object: the caller opens the brace before it and adds the
  // comma after it.
  out += "\"edit\":{\"changes\":{";
  // Already quoted and escaped by the caller, so it goes in as it is; escaping it again would name
  // another document.
  out += uri_key;
  out += ":[{\"newText\":";
  append_json_string(out, new_text);
  out += ",\"range\":";
  append_range(out, range);
  out += "}]}}";
}

// The caller has written the opening brace and perhaps the children; the rest of the object and
// its closing brace are written here.
void append_symbol(TextPieces& out, const SongSymbol& symbol) {
  // An empty detail is left out altogether.
  if (!symbol.detail.empty()) {
    out.text() += "\"detail\":";
    append_json_string(out.text(), symbol.detail);
    out.text() += ',';
  }
  out.text() += "\"kind\":" + std::to_string(symbol.kind) + ",\"name\":";
  append_json_string(out.text(), symbol.name);
  out.text() += ",\"range\":";
  append_range(out.text(), symbol.range);
  out.text() += ",\"selectionRange\":";
  append_range(out.text(), symbol.selection);
  out.text() += '}';
  out.flush_if_full();
}

// A part's children are its sections, found in the runs as they are written.
void append_sections(TextPieces& out, const SongOutline& outline, char part,
                     MessageLanguage language) {
  out.text() += "\"children\":[";
  bool first = true;
  // The runs are gone through once for each part, and each section's symbol exists only while it
  // is written, so the sections are never held all at once.
  for (const PartRun& run : outline.runs) {
    if (run.letter == part) {
      out.text() += first ? "{" : ",{";
      first = false;
      append_symbol(out, section_symbol(run, language));
    }
  }
  // The comma can stand here because append_symbol comes next and has at least the kind to write.
  out.text() += "],";
}

// What the producer needs when it runs: the finished symbols of the top level, and the outline
// whose runs give their sections.
struct OutlineAnswer {
  SongOutline outline;
  std::vector<SongSymbol> symbols;
  MessageLanguage language;
};

}  // namespace

TextProducer semantic_tokens_result(const CheckedDocument* document) {
  // Only the pointer is captured. A null document gives an empty data list, not a null result.
  return [document](TextPieces& out) {
    out.text() += "{\"data\":[";
    if (document != nullptr) {
      // The protocol places each token relative to the one before it, so a single TokenDeltas must
      // see the tokens in order and outlive each visit.
      TokenDeltas deltas;
      bool first = true;
      visit_semantic_tokens(*document, [&](const SemanticToken& token) {
        for (const uint32_t number : deltas.next(token)) {
          // Tested for each number and not for each token, since the data is one flat list of
          // numbers.
          if (!first) {
            out.text() += ',';
          }
          first = false;
          out.text() += std::to_string(number);
        }
        out.flush_if_full();
      });
    }
    out.text() += "]}";
  };
}

TextProducer document_symbols_result(const CheckedDocument* document, MessageLanguage language) {
  // The outline is worked out now and not when the producer runs. The shared pointer lets copies
  // of the producer use the same answer, and a null document leaves it empty, which writes "[]".
  auto answer = std::make_shared<OutlineAnswer>();
  if (document != nullptr) {
    answer->outline = outline_song(*document);
    answer->symbols = song_symbols(answer->outline, language);
  }
  answer->language = language;
  return [answer](TextPieces& out) {
    out.text() += '[';
    for (const SongSymbol& symbol : answer->symbols) {
      // The first element is known by its address, so the loop must go by reference; a copy would
      // never match.
      out.text() += &symbol == answer->symbols.data() ? "{" : ",{";
      // The children come before the symbol's other fields because their key sorts first.
      if (symbol.sections) {
        append_sections(out, answer->outline, symbol.part, answer->language);
      }
      append_symbol(out, symbol);
    }
    out.text() += ']';
  };
}

TextProducer folding_ranges_result(const CheckedDocument* document) {
  auto folds = std::make_shared<const std::vector<FoldingStretch>>(
      document == nullptr ? std::vector<FoldingStretch>{}
                          : folding_stretches(outline_song(*document)));
  return [folds](TextPieces& out) {
    static constexpr std::string_view kKinds[] = {",\"kind\":\"comment\"", ",\"kind\":\"region\"",
                                                  ""};
    out.text() += '[';
    for (const FoldingStretch& fold : *folds) {
      out.text() += &fold == folds->data() ? "{\"endLine\":" : ",{\"endLine\":";
      out.text() += std::to_string(fold.end_line);
      out.text() += kKinds[static_cast<size_t>(fold.kind)];
      out.text() += ",\"startLine\":" + std::to_string(fold.start_line) + '}';
      out.flush_if_full();
    }
    out.text() += ']';
  };
}

std::string capabilities_result(PositionEncoding encoding, std::string_view version) {
  // These fixed parts promise what the server answers, so they must change together with the
  // methods it handles. The keys stay in order when one is added.
  std::string text =
      "{\"capabilities\":{\"codeActionProvider\":{\"codeActionKinds\":[\"quickfix\","
      "\"refactor.rewrite\"]},\"completionProvider\":{\"triggerCharacters\":[\"{\"]},"
      "\"documentSymbolProvider\":true,\"foldingRangeProvider\":true,\"hoverProvider\":true,"
      "\"inlayHintProvider\":true,\"positionEncoding\":";
  text += encoding == PositionEncoding::UTF8 ? "\"utf-8\"" : "\"utf-16\"";
  text += ",\"semanticTokensProvider\":{\"full\":true,\"legend\":{\"tokenModifiers\":";
  // The editor reads the numbers in the token data against these two lists, so their order is part
  // of the answer's meaning.
  text += string_array(kSemanticTokenModifiers);
  text += ",\"tokenTypes\":";
  text += string_array(kSemanticTokenTypes);
  // The two braces close the legend and the semantic tokens provider.
  text +=
      "}},\"signatureHelpProvider\":{\"triggerCharacters\":[\"}\",\",\"]},"
      "\"textDocumentSync\":{\"change\":";
  text += std::to_string(SYNC_FULL);
  // The two braces after openClose close the sync options and the capabilities, so serverInfo
  // stands beside them at the top level.
  text += ",\"openClose\":true}},\"serverInfo\":{\"name\":\"vodiv-lsp\",\"version\":";
  append_json_string(text, version);
  return text + "}}";
}

std::string hover_result(const std::optional<HoverAnswer>& answer) {
  if (!answer.has_value()) {
    // A null result tells the editor that there is nothing to show here; it is not an error.
    return "null";
  }
  std::string text = "{\"contents\":{\"kind\":\"markdown\",\"value\":";
  append_json_string(text, answer->markdown);
  text += "},\"range\":";
  append_range(text, answer->range);
  return text + '}';
}

std::string signature_help_result(const std::optional<SignatureAnswer>& answer) {
  if (!answer.has_value()) {
    return "null";
  }
  std::string text = "{\"activeParameter\":";
  text += std::to_string(answer->active_parameter);
  // Exactly one signature is sent, so the active one is always number 0.
  text += ",\"activeSignature\":0,\"signatures\":[{\"documentation\":";
  append_json_string(text, answer->documentation);
  text += ",\"label\":";
  append_json_string(text, answer->label);
  text += ",\"parameters\":[";
  for (const SignatureParameter& parameter : answer->parameters) {
    // The address test finds the first parameter, which takes no comma. A signature without
    // parameters gets an empty list.
    text +=
        &parameter == answer->parameters.data() ? "{\"documentation\":" : ",{\"documentation\":";
    append_json_string(text, parameter.documentation);
    text += ",\"label\":";
    append_json_string(text, parameter.label);
    text += '}';
  }
  return text + "]}]}";
}

std::string completion_result(const std::optional<BraceCompletion>& completion) {
  std::string text = "[";
  // The loop also covers a missing completion: it then runs no round and the answer is "[]".
  for (size_t index = 0; completion.has_value() && index < completion->snippets.size(); ++index) {
    const BraceSnippet& snippet = completion->snippets[index];
    text += index == 0 ? "{\"detail\":" : ",{\"detail\":";
    append_json_string(text, snippet.detail);
    text += ",\"documentation\":{\"kind\":\"markdown\",\"value\":";
    append_json_string(text, snippet.documentation);
    text += "},\"insertTextFormat\":" + std::to_string(INSERT_SNIPPET);
    text += ",\"kind\":" + std::to_string(COMPLETION_SNIPPET) + ",\"label\":";
    append_json_string(text, snippet.label);
    text += ",\"sortText\":";
    // Editors order the items by comparing this text, so it carries the snippet's place: "0" for
    // the first, "1" for the second.
    append_json_string(text, std::to_string(index));
    text += ",\"textEdit\":{\"newText\":";
    append_json_string(text, snippet.snippet);
    text += ",\"range\":";
    // Each snippet replaces the same range, the one found for the whole completion.
    append_range(text, completion->replaced);
    text += "}}";
  }
  return text + ']';
}

TextProducer inlay_hints_result(const CheckedDocument* document, const Range& range) {
  // The range is copied, but the document is held by pointer and handed on as it is, null
  // included.
  return [document, range](TextPieces& out) {
    out.text() += '[';
    bool first = true;
    visit_hints(document, range, [&](const ExpansionAnswer& hint) {
      out.text() += first ? "{\"label\":" : ",{\"label\":";
      first = false;
      append_json_string(out.text(), expansion_hint(hint.text));
      out.text() += ",\"paddingLeft\":true,\"position\":";
      // The hint is placed at the end of the expansion it explains.
      append_position(out.text(), hint.range.end);
      out.text() += '}';
      out.flush_if_full();
    });
    out.text() += ']';
  };
}

TextProducer code_actions_result(const CheckedDocument* document, const Range& range,
                                 const std::string& uri, MessageLanguage language) {
  std::string uri_key;
  // Encoded once here, since each edit repeats it as a key. The producer keeps its own copy and
  // does not need `uri` afterwards.
  append_json_string(uri_key, uri);
  return [document, range, uri_key, language](TextPieces& out) {
    out.text() += '[';
    // Shared by both visits below, so that they form one list: after two replacements the first
    // quick fix still gets its comma, and with no replacement it opens the list without one.
    bool first = true;
    visit_replacements(document, range, [&](const ExpansionAnswer& replacement) {
      out.text() += first ? "{" : ",{";
      first = false;
      append_edit(out.text(), uri_key, replacement.text, replacement.range);
      out.text() += ",\"kind\":\"refactor.rewrite\",\"title\":";
      append_json_string(out.text(), replace_action_title());
      out.text() += '}';
      out.flush_if_full();
    });
    visit_quick_fixes(document, range, language, [&](const QuickFix& fix) {
      out.text() += first ? "{\"diagnostics\":[" : ",{\"diagnostics\":[";
      first = false;
      // Written by the function that also writes the published diagnostics, so the one attached to
      // the fix has the same form as the one the editor already shows.
      append_diagnostic(out.text(), *fix.diagnostic, language);
      out.text() += "],";
      append_edit(out.text(), uri_key, fix.new_text, fix.range);
      out.text() += ",\"kind\":\"quickfix\",\"title\":";
      append_json_string(out.text(), fix.title);
      out.text() += '}';
      out.flush_if_full();
    });
    out.text() += ']';
  };
}

// Produced in pieces: a song with an error on every line has millions.
TextProducer diagnostics_params(const PublishedDiagnostics& published) {
  // The URI and the version sort after the diagnostics, so they are encoded now and written last.
  // The producer therefore does not refer to `published` when it runs.
  std::string tail = "],\"uri\":";
  append_json_string(tail, published.uri);
  // Without a version the field is left out and not sent as null.
  if (published.version != nullptr) {
    tail += ",\"version\":";
    tail += std::to_string(*published.version);
  }
  tail += '}';
  return [diagnostics = published.diagnostics, language = published.language,
          tail = std::move(tail)](TextPieces& out) {
    out.text() += "{\"diagnostics\":[";
    // A null list is written as an empty one, which makes the editor clear what it shows for the
    // document.
    for (size_t index = 0; diagnostics != nullptr && index < diagnostics->size(); ++index) {
      out.text() += index == 0 ? "" : ",";
      append_diagnostic(out.text(), (*diagnostics)[index], language);
      out.flush_if_full();
    }
    out.text() += tail;
  };
}

}  // namespace vodiv
