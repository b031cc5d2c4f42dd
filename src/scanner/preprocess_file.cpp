#include "scanner/scanner.h"

namespace vodiv {

ResultCode preprocess_file(TextReader& source, TextWriter& intermediate, std::string_view base_name,
                           const Console& console) {
  Scanner scanner;
  std::string storage;
  std::string_view line;
  for (;;) {
    ReadStatus status = read_text_line(source, storage, line);
    if (status == ReadStatus::END) {
      return scanner.scan_result;
    }
    if (status == ReadStatus::FAILED) {
      report_plain(console, ResultCode::SOURCE_NOT_OPENED);
      return ResultCode::SOURCE_NOT_OPENED;
    }
    ResultCode code = scan_line(scanner, line, base_name, console);
    if (is_failure(code)) {
      return code;
    }
    if (!write_text(intermediate, scanner.output_line)) {
      report_plain(console, ResultCode::OUTPUT_NOT_WRITTEN);
      return ResultCode::OUTPUT_NOT_WRITTEN;
    }
  }
}

}  // namespace vodiv
