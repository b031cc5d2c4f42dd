#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "check/page_song.h"
#include "check/report_file.h"
#include "diag/messages.h"

namespace vodiv {

// The page of --format=html: one self-contained HTML5 document, with its
// style inline and no script, that shows each song line by line, its
// diagnostics flagged in their lines and written under them, and a card,
// with a picture, for every kind of expanded construct, listing where it
// stands.

// Everything before the first song, for the files named; tabs stop at
// every `tab_stop`th column.
std::string page_head(const std::vector<std::string>& names, MessageLanguage language,
                      size_t tab_stop = 8);
// The section of one song; `file_number` (from 1) keeps its ids apart.
void append_song_section(std::string& out, const PageSong& song, size_t file_number,
                         MessageLanguage language);
std::string_view page_tail();

// Checks the file argument ("-": standard input) and writes its section.
FileOutcome report_page_file(const std::string& argument, const ReportRequest& request,
                             size_t file_number, ByteSink& out);

}  // namespace vodiv
