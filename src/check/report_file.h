#pragma once

#include <cstdint>
#include <string>

#include "check/check_file.h"
#include "check/options.h"
#include "host/byte_io.h"

namespace vodiv {

// How the files of one run are reported.
struct ReportRequest {
  OutputFormat format = OutputFormat::GNU;
  MessageLanguage language = MessageLanguage::ENGLISH;
  bool explain = false;           // a line for every expansion too
  uint64_t max_errors = 0;        // errors of a file before its checking stops; 0: no limit
  size_t tab_stop = 8;            // the screen columns of a tab
  std::string_view stdin_name{};  // the file that standard input stands for; none: "-"
};

// How a file of the request is checked.
FileCheck file_check(const ReportRequest& request);

// Checks the source as vodiv -S converts it and writes each line of the
// report as it is found, in file order, in blocks of whole lines, so what is
// held follows the longest line of the source, not the number of lines
// reported. The checking ends at the first write refused.
FileOutcome report_source(const std::string& name, ByteSource& source, const ReportRequest& request,
                          ByteSink& out);

// The same for a file argument ("-": standard input); what vodiv would
// refuse before reading the file (106) or cannot read (103) is a diagnostic
// of the whole file.
FileOutcome report_file(const std::string& argument, const ReportRequest& request, ByteSink& out);

}  // namespace vodiv
