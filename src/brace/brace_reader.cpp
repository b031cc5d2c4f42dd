#include "brace/brace_reader.h"

#include <algorithm>

namespace vodiv {

void report_brace_fault(size_t brace_pos, const BraceFault& fault, std::string_view line,
                        Diagnostics& diagnostics) {
  report_source_error(
      diagnostics,
      SourceError{fault.code, line.substr(0, fault.cut), fault.form, line.substr(fault.cut),
                  brace_pos, fault.cut, std::min(fault.end, line.size()), fault.whole_note_count});
}

}  // namespace vodiv
