/*
 * Holds the wording of the language server: help and version, errors, hover headings and tables,
 * and symbol names. Fixed texts are views of string literals, valid for the whole run; texts with
 * values in them are built with join and owned by the caller. The symbol texts at the end take a
 * language, the rest are in English. Texts that begin with "vodiv-lsp: " are whole lines with
 * their own line feed.
 */
#include "lsp/lsp_messages.h"

#include "check/check_messages.h"
#include "diag/text_pieces.h"

namespace vodiv {

namespace {

// One literal, written out as it stands, so line feeds and column spacing are set here. The
// options listed have to match those that run in main.cpp accepts.
constexpr std::string_view kUsage =
    "Usage: vodiv-lsp [OPTION]...\n"
    "A language server for VODIV's MML sources, spoken over standard input and\n"
    "output (Language Server Protocol 3.17). An editor starts it: it checks each\n"
    "open song as 'vodiv -S' would convert it, and shows the diagnostics as you\n"
    "type, the expansion of the brace construct under the cursor, a preview after\n"
    "every construct and an action that replaces a construct with its expansion.\n"
    "\n"
    "      --stdio          talk over standard input and output (the only way;\n"
    "                       accepted because editors pass it)\n"
    "      --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "Messages follow the editor's locale, or else LC_ALL, LC_MESSAGES or LANG:\n"
    "Japanese when it begins with ja, English otherwise.\n";

}  // namespace

std::string_view lsp_usage_text() {
  return kUsage;
}

std::string lsp_version_text(std::string_view version) {
  return join("vodiv-lsp (VODIV) ", version, "\n", copyright_text());
}

std::string lsp_unknown_argument_text(std::string_view argument) {
  return join("vodiv-lsp: unrecognized argument '", argument,
              "'\nTry 'vodiv-lsp --help' for more information.\n");
}

std::string_view lsp_source_name() {
  return "vodiv";
}

std::string_view replace_action_title() {
  return "Replace with its expansion";
}

// The escapes are the UTF-8 bytes of one character. The space after them also ends the last
// escape, which would otherwise take in any hex digits that follow.
std::string expansion_hint(std::string_view expansion) {
  return join("\xE2\x86\x92 ", expansion);
}

std::string_view parse_error_text() {
  return "the message is not valid JSON";
}

std::string_view invalid_request_text() {
  return "the message is not a JSON-RPC 2.0 request or notification";
}

std::string method_not_found_text(std::string_view method) {
  return join("unknown method '", method, "'");
}

std::string invalid_params_text(std::string_view detail) {
  return join("invalid params: ", detail);
}

std::string_view not_initialized_text() {
  return "the server has not been initialized";
}

std::string_view shutting_down_text() {
  return "the server is shutting down";
}

std::string_view internal_error_text() {
  return "the server could not handle the request";
}

std::string too_deep_text(int most_levels) {
  return join("the message is nested more than ", number(most_levels), " levels deep");
}

// The reason is a clause about the message, so that the line reads "vodiv-lsp: message skipped:
// its header has no Content-Length".
std::string skipped_message_text(std::string_view reason) {
  return join("vodiv-lsp: message skipped: ", reason, "\n");
}

// MessageReader keeps its reasons as a string_view after the call, so the texts it uses must stay
// literals; a view of a locally built string would dangle.
std::string_view no_content_length_text() {
  return "its header has no Content-Length";
}

std::string_view bad_content_length_text() {
  return "its Content-Length is not a number";
}

std::string_view oversized_message_text() {
  return "it is larger than the server takes";
}

std::string_view cut_off_message_text() {
  return "the input ended inside it";
}

std::string_view malformed_header_text() {
  return "its header is not one of the protocol's";
}

std::string_view unreadable_input_text() {
  return "the input could not be read";
}

std::string write_failed_text(std::string_view error) {
  return join("vodiv-lsp: cannot write to standard output: ", error, "\n");
}

// A literal, because it is written while std::bad_alloc is being handled, when building a string
// could fail again.
std::string_view lsp_out_of_memory_text() {
  return "vodiv-lsp: out of memory\n";
}

// Both parts stand in Markdown code spans, so signs such as * and _ are shown and not read as
// markup.
std::string hover_title(std::string_view source, std::string_view expansion) {
  return join("`", source, "` \xE2\x86\x92 `", expansion, "`");
}

std::string semitone_bend_heading(std::string_view first, std::string_view second,
                                  const BendFigures& bend) {
  return join("**Pitch bend** from `", first, "` to `", second, "`: ", number(bend.semitones),
              bend.semitones == 1 ? " semitone, " : " semitones, ", number(bend.distance),
              " units");
}

// The figures are printed as a subtraction but not worked out here: distance has to equal
// lower_period minus upper_period already, as in "300 - 280 = 20 units".
std::string period_bend_heading(std::string_view first, std::string_view second,
                                const BendFigures& bend) {
  return join("**Pitch bend** from `", first, "` to `", second,
              "` by tone periods: ", number(bend.lower_period), " - ", number(bend.upper_period),
              " = ", number(bend.distance), " units");
}

// Heading, alignment row and data row must have the same number of cells, so a new column means a
// change in all three. The first three figures come from suffix, the last two from bend.
std::string bend_table(const BraceSuffix& suffix, const BendFigures& bend) {
  return join("| clocks | delay | speed | steps | rate |\n|---:|---:|---:|---:|---:|\n| ",
              number(suffix.count), " | ", number(suffix.delay), " | ", number(suffix.speed), " | ",
              number(bend.steps), " | ", number(bend.rate), " |\n");
}

std::string continuous_heading(const BraceExplanation& explanation) {
  return join("**Continuous notes**: ", number(explanation.suffix.count), " clocks shared by ",
              number(explanation.sharing_tokens), " notes");
}

// The split is taken as given: 10 clocks with a base of 2 and a remainder of 2 give the row "| 10
// | 2 | 2 |".
std::string continuous_table(const BraceExplanation& explanation) {
  return join("| clocks | share | remainder |\n|---:|---:|---:|\n| ",
              number(explanation.suffix.count), " | ", number(explanation.split.base), " | ",
              number(explanation.split.remainder), " |\n");
}

std::string_view bend_picture_caption() {
  return "The pitch over the clocks:";
}

std::string_view shares_picture_caption() {
  return "The clocks of each note:";
}

// In English 1 gives "part, 1 line" and 5 gives "part, 5 lines"; the Japanese text has one form
// for both.
std::string part_symbol_detail(uint64_t lines, MessageLanguage language) {
  const std::string count = std::to_string(lines);
  if (language == MessageLanguage::JAPANESE) {
    return join("\xE3\x83\x91\xE3\x83\xBC\xE3\x83\x88\xE3\x80\x81", count, " \xE8\xA1\x8C");
  }
  return join("part, ", count, lines == 1 ? " line" : " lines");
}

// The numbers are joined first because the languages put their words on different sides: 12 and 15
// come after "lines" in English but before the Japanese words.
std::string run_symbol_name(uint64_t first_line, uint64_t last_line, MessageLanguage language) {
  const std::string lines =
      join(std::to_string(first_line), "\xE2\x80\x93", std::to_string(last_line));
  if (language == MessageLanguage::JAPANESE) {
    return join(lines, " \xE8\xA1\x8C\xE7\x9B\xAE");
  }
  return join("lines ", lines);
}

std::string_view comment_block_name(MessageLanguage language) {
  return language == MessageLanguage::JAPANESE ? "\xE3\x82\xB3\xE3\x83\xA1\xE3\x83\xB3\xE3\x83\x88"
                                               : "comment";
}

std::string_view title_block_name(MessageLanguage language) {
  return language == MessageLanguage::JAPANESE ? "\xE3\x82\xBF\xE3\x82\xA4\xE3\x83\x88\xE3\x83\xAB"
                                               : "title";
}

}  // namespace vodiv
