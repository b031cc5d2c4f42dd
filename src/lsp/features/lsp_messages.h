#pragma once

#include <string>
#include <string_view>

#include "brace/explain.h"
#include "brace/suffix_limits.h"
#include "diag/messages.h"
#include "scanner/state_walk.h"

namespace vodiv {

// The texts of vodiv-lsp, the language server. Every text is UTF-8; the
// diagnostics themselves take the texts of vodiv-check.

std::string_view lsp_usage_text();
std::string lsp_version_text(std::string_view version);
std::string lsp_unknown_argument_text(std::string_view argument);

// The name under which the diagnostics appear in the editor.
std::string_view lsp_source_name();
std::string_view replace_action_title();
// The inlay hint after an expanded construct.
std::string expansion_hint(std::string_view expansion);

// The messages of JSON-RPC errors.
std::string_view parse_error_text();
std::string_view invalid_request_text();
std::string method_not_found_text(std::string_view method);
std::string invalid_params_text(std::string_view detail);
std::string_view not_initialized_text();
std::string_view shutting_down_text();
std::string_view internal_error_text();
std::string too_deep_text(int most_levels);

// The last line on standard error before the server gives up for want of
// memory; the transport's own lines are in transport/transport_messages.h.
std::string_view lsp_out_of_memory_text();

// The pieces of a hover, in Markdown.
std::string hover_title(std::string_view source, std::string_view expansion);
std::string semitone_bend_heading(std::string_view first, std::string_view second,
                                  const BendFigures& bend);
std::string period_bend_heading(std::string_view first, std::string_view second,
                                const BendFigures& bend);
std::string bend_table(const BraceSuffix& suffix, const BendFigures& bend);
std::string continuous_heading(const BraceExplanation& explanation);
std::string continuous_table(const BraceExplanation& explanation);
std::string_view bend_picture_caption();
std::string_view shares_picture_caption();

// The outline: a part's detail, the name of one of its runs of lines
// (numbered from 1, as editors show them), and the names of a block at the
// top of the song that has no words of its own.
std::string part_symbol_detail(uint64_t lines, MessageLanguage language);
std::string run_symbol_name(uint64_t first_line, uint64_t last_line, MessageLanguage language);
std::string_view comment_block_name(MessageLanguage language);
std::string_view title_block_name(MessageLanguage language);
// The signature help of a construct's suffix: what the form does, then
// each field's range in its place, with the values it is worked out from.
std::string bend_signature_text(MessageLanguage language);
std::string continuous_signature_text(size_t notes, MessageLanguage language);
std::string length_field_text(const SuffixLimits& limits, MessageLanguage language);
std::string delay_field_text(const SuffixLimits& limits, MessageLanguage language);
std::string speed_field_text(const SuffixLimits& limits, MessageLanguage language);

// The titles of the quick fixes of 207, 208 and 209.
std::string delay_fix_title(int delay, MessageLanguage language);
std::string speed_fix_title(int speed, MessageLanguage language);
std::string length_fix_title(int clocks, MessageLanguage language);

// What the hover of a place in a part's MML shows: the state in force there.
struct StateFacts {
  std::string what;      // the text under the cursor, in UTF-8
  char part_letter = 0;  // of the part's header
  bool fails = false;    // a command that raises an error: the state is the one before it
  const WalkedState* state;
};
std::string state_hover_text(const StateFacts& facts, MessageLanguage language);

// The snippets offered after '{': the words of their entries.
std::string_view bend_snippet_detail(MessageLanguage language);
std::string_view bend_snippet_documentation(MessageLanguage language);
std::string_view continuous_snippet_detail(MessageLanguage language);
std::string_view continuous_snippet_documentation(MessageLanguage language);

}  // namespace vodiv
