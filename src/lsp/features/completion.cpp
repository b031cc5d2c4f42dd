/*
 * Offers two snippets when the character just before the cursor is a '{' that begins a construct
 * in a part. The brace is looked up at its own position, one before the cursor. The offer replaces
 * that brace, so each snippet brings its own opening and closing ones.
 */
#include "lsp/features/completion.h"

#include "lsp/document/song_states.h"
#include "lsp/features/lsp_messages.h"

namespace vodiv {

namespace {

// The defaults convert wherever the whole note has its usual count.
constexpr std::string_view kBendSnippet = "{${1:c}${2:e}}${3:4},${4:1},${5:1}";
constexpr std::string_view kContinuousSnippet = "{${1:ceg}}${2:4}";

bool opens_a_construct_place(ColumnKind kind) {
  return kind == ColumnKind::MML || kind == ColumnKind::CONSTRUCT || kind == ColumnKind::FAILED;
}

}  // namespace

std::optional<BraceCompletion> brace_completion(const CheckedDocument* document, Position position,
                                                MessageLanguage language) {
  if (document == nullptr || position.character == 0) {
    return std::nullopt;
  }
  const Position brace{position.line, position.character - 1};
  const std::optional<PositionReading> song = document->reading_at(brace);
  // The reading must start at the brace itself; one that starts earlier means that the brace lies
  // further inside something else.
  if (!song.has_value() || !opens_a_construct_place(song->place.kind) ||
      song->range.start != brace || song->line[song->place.start] != '{') {
    return std::nullopt;
  }
  BraceCompletion completion;
  completion.replaced = Range{brace, position};
  const size_t after = song->place.start + 1;
  if (after < song->line.size() && song->line[after] == '}') {
    // '}' is one unit in UTF-8 and UTF-16 alike, so one more character takes it in. Left out, it
    // would stay behind the snippet's own '}'.
    ++completion.replaced.end.character;
  }
  completion.snippets = {
      BraceSnippet{"{ce}4,1,1", kBendSnippet, bend_snippet_detail(language),
                   bend_snippet_documentation(language)},
      BraceSnippet{"{ceg}4", kContinuousSnippet, continuous_snippet_detail(language),
                   continuous_snippet_documentation(language)},
  };
  return completion;
}

}  // namespace vodiv
