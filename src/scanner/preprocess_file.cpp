/*
 * Reads the source a stretch of whole lines at a time and appends each, converted, to the writer's
 * block; one scanner carries open strings and settings across stretches.
 */
#include "scanner/scanner.h"

namespace vodiv {

ResultCode preprocess_file(TextReader& source, TextWriter& intermediate, std::string_view base_name,
                           const Console& console, ConversionObserver* observer) {
  Scanner scanner = make_scanner(console, base_name, observer);
  std::string_view lines;
  for (;;) {
    const ReadStatus status = read_text_lines(source, lines);
    // The scanner decides the result, so an error the observer let pass still counts.
    if (status == ReadStatus::END) {
      return file_result(scanner);
    }
    if (status == ReadStatus::FAILED) {
      report_plain(scanner.diagnostics, ResultCode::SOURCE_NOT_OPENED);
      return ResultCode::SOURCE_NOT_OPENED;
    }
    const ResultCode code = scan_text_lines(scanner, lines, intermediate.block);
    // Returned without a report here, unlike read and write failures.
    if (is_failure(code)) {
      return code;
    }
    if (!drain_full_block(intermediate)) {
      report_plain(scanner.diagnostics, ResultCode::OUTPUT_NOT_WRITTEN);
      return ResultCode::OUTPUT_NOT_WRITTEN;
    }
  }
}

}  // namespace vodiv
