/*
 * Reads one construct whole, reports its warnings and faults, then writes its expansion.
 */
#include "brace/brace.h"
#include "brace/brace_reader.h"

namespace vodiv {

ResultCode expand_brace_cold(std::string_view line, size_t& read_pos, OutputLine& output_line,
                             const FileSettings& settings, Diagnostics& diagnostics) {
  const BraceReading reading = read_brace(line, read_pos, &settings);
  const ResultCode code = report_brace(reading, line, diagnostics);
  // A reading with only warnings still expands; a failed one leaves read_pos at the '{'.
  if (!reading.failed) {
    write_expansion(reading, output_line);
    read_pos = reading.end_pos;
  }
  return code;
}

}  // namespace vodiv
