#include "brace/brace.h"
#include "brace/brace_reader.h"

namespace vodiv {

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
  // A construct of more tokens than are held in place is read again by the
  // reporting path, with tokens that grow.
  const auto reading = read_brace<InPlaceTokens<kTokensInPlace>>(line.text, read_pos, &settings);
  return expand_reading(reading, line, read_pos, BraceTarget{output_line, settings, diagnostics});
}

}  // namespace vodiv
