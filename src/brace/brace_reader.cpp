/*
 * Turns what a finished reading found into diagnostics, warnings first and the ending fault last.
 */
#include "brace/brace_reader.h"

#include <algorithm>

namespace vodiv {

namespace {

void report_fault(const BraceReading& reading, const BraceFault& fault, std::string_view line,
                  Diagnostics& diagnostics) {
  // An unclosed body can put the end one past the line, hence the min; a cut past it would make
  // substr throw.
  report_source_error(diagnostics,
                      SourceError{fault.code, line.substr(0, fault.cut), fault.form,
                                  line.substr(fault.cut), reading.brace_pos, fault.cut,
                                  std::min(fault.end, line.size()), fault.whole_note_count});
}

}  // namespace

ResultCode report_brace(const BraceReading& reading, std::string_view line,
                        Diagnostics& diagnostics) {
  for (unsigned warning = 0; warning < reading.warnings; ++warning) {
    report_warning(diagnostics, reading.brace_pos, reading.warning_end);
  }
  // The reading holds one fault, here TOO_FEW_NOTES, so the stray byte's is rebuilt from body_end.
  if (reading.stray_byte_too) {
    const size_t stray = reading.body_end;
    report_fault(reading,
                 BraceFault{ResultCode::BAD_NOTE_IN_BRACE, stray, stray + 1, PointerForm::RIGHT, 0},
                 line, diagnostics);
  }
  if (reading.failed) {
    report_fault(reading, reading.fault, line, diagnostics);
  }
  return reading.code();
}

}  // namespace vodiv
