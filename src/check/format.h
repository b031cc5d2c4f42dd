#pragma once

#include <string>
#include <string_view>

#include "brace/explain.h"
#include "check/expansion_note.h"
#include "check/options.h"
#include "check/screen_column.h"
#include "diag/diagnostics.h"

namespace vodiv {

// How the lines of one file are written: the GNU form
// (FILE:LINE:COLUMN: error: MESSAGE [CODE]) or JSON Lines. Columns are
// 1-based screen columns there; JSON gives the byte columns as well.
struct LineForm {
  std::string_view name;  // the file as given
  OutputFormat format = OutputFormat::GNU;
  MessageLanguage language = MessageLanguage::ENGLISH;
};

// The file name as the GNU form writes it: its control bytes escaped, as
// \n, \t and the like or as three octal digits (\033), so that none reaches
// a terminal; every other byte as it is.
std::string gnu_file_name(std::string_view name);

// Appends the line of one diagnostic; `line` is the source line it stands
// on, empty for a fault of the whole file.
void append_diagnostic(std::string& out, const LineForm& form, const DiagnosticRecord& record,
                       std::string_view line, ScreenColumns& screen);
// Appends the line of one expansion, with its figures when it has some.
void append_expansion(std::string& out, const LineForm& form, const ExpansionRecord& record,
                      ScreenColumns& screen);

// The construct's bytes as written in its line.
std::string_view source_bytes(const ExpansionNote& note);

// The figures of --explain in words: how the construct's clocks came about,
// and how they were shared or bent over.
std::string length_words(const BraceExplanation& explanation, const FileSettings& settings);
std::string figure_words(const BraceExplanation& explanation, const FileSettings& settings);

}  // namespace vodiv
