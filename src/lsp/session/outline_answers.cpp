/*
 * Turns a document's outline, folds and tokens into the JSON of three whole-document answers. Each
 * function returns a producer that writes its array into the TextPieces it is given and offers to
 * flush between elements. The outline and folds are worked out up front and owned by the producer,
 * while the tokens are visited as it runs. A null document takes the same path and leaves the
 * array empty.
 */
#include "lsp/session/outline_answers.h"

#include <memory>
#include <string>
#include <vector>

#include "lsp/features/semantic_tokens.h"
#include "lsp/features/song_outline.h"

namespace vodiv {

namespace {

// The caller has already written the opening brace, and the children if the symbol has sections;
// this adds the other members and closes the object.
void append_symbol(TextPieces& out, const SongSymbol& symbol) {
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
  // The comma after the array needs no test, since append_symbol writes at least a kind and a name
  // behind it.
  out.text() += "\"children\":[";
  bool first = true;
  for (const PartRun& run : outline.runs) {
    if (run.letter == part) {
      out.text() += first ? "{" : ",{";
      first = false;
      append_symbol(out, section_symbol(run, language));
    }
  }
  out.text() += "],";
}

// Shared with the producer, so the symbols and the runs behind their sections live as long as it
// does.
struct OutlineAnswer {
  SongOutline outline;
  std::vector<SongSymbol> symbols;
  MessageLanguage language;
};

}  // namespace

// The producer keeps the bare pointer, so the document must still be there when it runs.
TextProducer semantic_tokens_result(const CheckedDocument* document) {
  return [document](TextPieces& out) {
    out.text() += "{\"data\":[";
    if (document != nullptr) {
      // LSP places a token relative to the one before it, so one TokenDeltas serves a whole run,
      // and each run starts with a fresh one.
      TokenDeltas deltas;
      bool first = true;
      visit_semantic_tokens(*document, [&](const SemanticToken& token) {
        for (const uint32_t number : deltas.next(token)) {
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
  auto answer = std::make_shared<OutlineAnswer>();
  if (document != nullptr) {
    answer->outline = outline_song(*document);
    answer->symbols = song_symbols(answer->outline, language);
  }
  answer->language = language;
  return [answer](TextPieces& out) {
    out.text() += '[';
    for (const SongSymbol& symbol : answer->symbols) {
      out.text() += &symbol == answer->symbols.data() ? "{" : ",{";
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
    // Indexed by the number of fold.kind, so the order must follow that enumeration; the third
    // entry writes no kind.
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

}  // namespace vodiv
