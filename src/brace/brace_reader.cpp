#include "brace/brace_reader.h"

#include <algorithm>

namespace vodiv {

ResultCode report_brace(const BraceReading& reading, std::string_view line,
                        Diagnostics& diagnostics) {
  for (unsigned warning = 0; warning < reading.warnings; ++warning) {
    report_warning(diagnostics, reading.brace_pos, reading.warning_end);
  }
  for (size_t index = 0; index < reading.fault_count; ++index) {
    const BraceFault& fault = reading.faults[index];
    report_source_error(diagnostics,
                        SourceError{fault.code, line.substr(0, fault.cut), fault.form,
                                    line.substr(fault.cut), reading.brace_pos, fault.cut,
                                    std::min(fault.end, line.size()), fault.whole_note_count});
  }
  return reading.code();
}

}  // namespace vodiv
