/*
 * Reads a brace construct again from its line, so that callers get its suffix limits, settings and
 * place together. For a diagnostic, construct_of looks up the settings and the line, lets
 * read_construct parse them, and adds the state carried into the line, which read_construct alone
 * leaves at its default.
 */
#include "lsp/features/placed_construct.h"

#include <string_view>
#include <utility>

#include "brace/brace.h"

namespace vodiv {

std::optional<PlacedConstruct> read_construct(std::string line, size_t brace, Position brace_at,
                                              const FileSettings& settings) {
  if (!starts_construct(line, brace)) {
    return std::nullopt;
  }
  PlacedConstruct construct{std::move(line), brace, brace_at, settings, {}, {}};
  // The line has been moved into the construct, so the limits are read from there and not from the
  // parameter.
  construct.limits = suffix_limits(construct.line, brace, settings);
  if (!construct.limits.readable) {
    return std::nullopt;
  }
  return construct;
}

std::optional<PlacedConstruct> construct_of(const CheckedDocument& document,
                                            const PlacedDiagnostic& diagnostic) {
  const FileSettings* settings = document.settings_of(diagnostic);
  if (settings == nullptr) {
    return std::nullopt;
  }
  std::optional<PlacedConstruct> construct = read_construct(
      document.tool_line(diagnostic.line_number), diagnostic.begin, diagnostic.begin_at, *settings);
  if (construct.has_value()) {
    construct->carried = document.state_before_line(diagnostic.line_number);
  }
  return construct;
}

Position construct_position(const PlacedConstruct& construct, size_t column) {
  // The column must not lie before the brace: with the brace at byte 10 and character 7, byte 14
  // gives character 11.
  return Position{construct.brace_at.line,
                  construct.brace_at.character + static_cast<uint32_t>(column - construct.brace)};
}

}  // namespace vodiv
