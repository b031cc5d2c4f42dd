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
  bool explain = false;     // a line for every expansion too
  uint64_t max_errors = 0;  // errors of a file before its checking stops; 0: no limit
};

// Checks the source as vodiv -S converts it and writes each line of the
// report as it is found, in file order, in blocks of whole lines, so what is
// held follows the longest line of the source, not the number of lines
// reported. The checking ends at the first write refused.
FileOutcome report_source(const std::string& name, ByteSource& source, const ReportRequest& request,
                          ByteSink& out);

// The same for a file by name; what vodiv would refuse before reading the
// file (106) or cannot read (103) is a diagnostic of the whole file.
FileOutcome report_file(const std::string& name, const ReportRequest& request, ByteSink& out);

}  // namespace vodiv
