#pragma once

#include <string>
#include <string_view>

#include "brace/explain.h"
#include "diag/messages.h"
#include "mml/result_code.h"

namespace vodiv {

// The texts of vodiv-check, the companion that reports for editors. Every
// text it prints is UTF-8.

// The message for a code: the tool's own Japanese text, or its English
// text; 204 names the whole-note count.
std::string check_message(ResultCode code, int whole_note_count, MessageLanguage language);

std::string_view check_usage_text();
// The lines after the version line of either companion's --version.
std::string_view copyright_text();
std::string check_version_text(std::string_view version);
// Standard output refused what was written, or its closing failed; the
// error is named when it is known.
std::string write_error_text(int error_number);

// Command-line faults, each a whole line, and the hint that follows them.
std::string unknown_option_text(std::string_view option);
std::string missing_argument_text(std::string_view option);
std::string unwanted_argument_text(std::string_view option);
std::string invalid_argument_text(std::string_view option, std::string_view value,
                                  std::string_view valid);
std::string_view no_file_text();
std::string_view try_help_text();

// The words of --explain, in English: how the construct's clocks came
// about, then how they were used.
std::string default_length_words(int clocks);
std::string divided_length_words(int whole_note_count, int number_written, int clocks);
std::string count_length_words(int number_written);
std::string dotted_length_words(std::string_view length, const BraceSuffix& suffix);
std::string semitone_bend_words(std::string_view length, const BraceSuffix& suffix,
                                const BendFigures& bend);
std::string period_bend_words(std::string_view length, const BraceSuffix& suffix,
                              const BendFigures& bend);
std::string continuous_words(std::string_view length, const BraceExplanation& explanation);

}  // namespace vodiv
