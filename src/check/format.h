#pragma once

#include <string>
#include <string_view>

#include "brace/explain.h"
#include "check/check_file.h"
#include "check/options.h"

namespace vodiv {

// Every item of the file, one line each, in the GNU form
// (FILE:LINE:COLUMN: error: MESSAGE [CODE]) or as JSON Lines. Columns are
// 1-based there. Expansions are shown as they were kept.
std::string format_gnu(const CheckedFile& file, MessageLanguage language);
std::string format_json(const CheckedFile& file, MessageLanguage language);

// The construct's bytes as written in its line.
std::string_view source_bytes(const ExpansionNote& note);

// The figures of --explain in words: how the construct's clocks came about,
// and how they were shared or bent over.
std::string length_words(const BraceExplanation& explanation, const FileSettings& settings);
std::string figure_words(const BraceExplanation& explanation, const FileSettings& settings);

}  // namespace vodiv
