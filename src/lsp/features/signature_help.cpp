/*
 * Tells which suffix field of a brace construct the cursor is in, with help text for the fields.
 * construct_reaching looks for a construct on the cursor's line, first through the expansions and
 * then through the diagnostics. The answer is built from the limits read from that construct, so
 * its texts follow the settings in force there.
 */
#include "lsp/features/signature_help.h"

#include <algorithm>

#include "lsp/features/lsp_messages.h"
#include "lsp/features/placed_construct.h"

namespace vodiv {

namespace {

// The construct that starts before the position on its line and whose
// suffix reaches it: one that converted, or one that a diagnostic concerns.
std::optional<PlacedConstruct> construct_reaching(const CheckedDocument& document,
                                                  Position position) {
  const PlacedExpansion* expansion = document.expansion_started_before(position);
  if (expansion != nullptr) {
    const Range range = document.range_of(*expansion);
    // The expansion found may lie on an earlier line or end before the cursor; it is then passed
    // over.
    if (range.start.line == position.line && position <= range.end) {
      return read_construct(document.tool_line(expansion->line_number), expansion->column,
                            range.start, document.settings_of(*expansion));
    }
  }
  // A construct that did not convert is reached through its diagnostic; the first one that extends
  // to the cursor wins.
  for (const PlacedDiagnostic& diagnostic : document.diagnostics()) {
    if (diagnostic.begin_at.line != position.line || !(diagnostic.begin_at < position)) {
      continue;
    }
    std::optional<PlacedConstruct> construct = construct_of(document, diagnostic);
    if (construct.has_value() &&
        position <= construct_position(*construct, construct->limits.end_pos)) {
      return construct;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<SignatureAnswer> signature_help_answer(const CheckedDocument* document,
                                                     Position position, MessageLanguage language) {
  std::optional<PlacedConstruct> construct =
      document == nullptr ? std::nullopt : construct_reaching(*document, position);
  if (!construct.has_value()) {
    return std::nullopt;
  }
  const SuffixLimits& limits = construct->limits;
  // This undoes construct_position: with the brace at byte 10 and character 6, a cursor at
  // character 13 is at byte 17. If body_end is 16, that is just after the '}' and gets an answer,
  // while byte 16 gets none.
  const size_t column = construct->brace + (position.character - construct->brace_at.character);
  if (column <= limits.body_end || column > limits.end_pos) {
    return std::nullopt;
  }
  SignatureAnswer answer;
  answer.parameters.push_back(SignatureParameter{"length", length_field_text(limits, language)});
  // The continuous form takes a length alone, so it returns with one parameter and
  // active_parameter still at 0.
  if (limits.continuous) {
    answer.label = "{notes}length";
    answer.documentation = continuous_signature_text(limits.sharing, language);
    return answer;
  }
  answer.label = "{notes}length,delay,speed";
  answer.documentation = bend_signature_text(language);
  answer.parameters.push_back(SignatureParameter{"delay", delay_field_text(limits, language)});
  answer.parameters.push_back(SignatureParameter{"speed", speed_field_text(limits, language)});
  // Past a field's comma, that field is the one being written.
  answer.active_parameter = (limits.delay.written && column >= limits.delay.start ? 1 : 0) +
                            (limits.speed.written && column >= limits.speed.start ? 1 : 0);
  return answer;
}

}  // namespace vodiv
