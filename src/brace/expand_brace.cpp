#include "brace/brace.h"
#include "brace/brace_reader.h"

namespace vodiv {

namespace {

// Expands a construct that raises no diagnostic and returns true, or
// returns false, having changed nothing, wherever a report may be due.
// Taken in line, so that the scanner's call is the only one.
[[gnu::always_inline]] inline bool expand_quietly(std::string_view text, size_t& read_pos,
                                                  OutputLine& output_line,
                                                  const FileSettings& settings) {
  // A construct with more tokens is read again by the reporting path.
  const auto reading = read_brace<InPlaceTokens<kTokensInPlace>>(text, read_pos, &settings);
  if (!reading.quiet()) {
    return false;
  }
  write_expansion(reading, output_line);
  read_pos = reading.end_pos;
  return true;
}

}  // namespace

ResultCode expand_brace_cold(std::string_view line, size_t& read_pos, OutputLine& output_line,
                             const FileSettings& settings, Diagnostics& diagnostics) {
  const BraceReading reading = read_brace(line, read_pos, &settings);
  const ResultCode code = report_brace(reading, line, diagnostics);
  if (!reading.failed) {
    write_expansion(reading, output_line);
    read_pos = reading.end_pos;
  }
  return code;
}

ResultCode expand_brace(LineText& line, size_t& read_pos, OutputLine& output_line,
                        const FileSettings& settings, Diagnostics& diagnostics) {
  if (expand_quietly(line.text, read_pos, output_line, settings)) {
    return ResultCode::OK;
  }
  // A construct that reports, or that has more tokens than are held in
  // place, is read again by the same reader with tokens that grow.
  return expand_brace_cold(line.line(read_pos), read_pos, output_line, settings, diagnostics);
}

}  // namespace vodiv
