#include "brace/brace.h"
#include "brace/brace_reader.h"

namespace vodiv {

ResultCode expand_brace_cold(std::string_view line, size_t& read_pos, OutputLine& output_line,
                             const FileSettings& settings, Diagnostics& diagnostics) {
  const BraceReading reading = read_brace(line, read_pos, &settings);
  LineText text{line, line.size()};
  const ResultCode code = report_and_expand(reading, text, output_line, diagnostics);
  if (!reading.failed) {
    read_pos = reading.end_pos;
  }
  return code;
}

ResultCode expand_brace(LineText& line, size_t& read_pos, OutputLine& output_line,
                        const FileSettings& settings, Diagnostics& diagnostics) {
  return with_brace_reading(line.text, read_pos, settings, [&](const auto& reading) {
    const ResultCode code = expand_reading(reading, line, output_line, diagnostics);
    if (!reading.failed) {
      read_pos = reading.end_pos;
    }
    return code;
  });
}

}  // namespace vodiv
