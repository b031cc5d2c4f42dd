#pragma once

#include <cstdint>
#include <string_view>

#include "diag/diagnostics.h"
#include "host/byte_buffer.h"
#include "host/text_file.h"
#include "mml/result_code.h"
#include "mml/settings.h"

namespace vodiv {

enum ScanState : uint8_t {
  LINE_TOP = 0,   // outside a part's MML
  IN_PART = 1,    // after a part header, to the end of the line
  IN_STRING = 2,  // inside a quoted string, which may run over several lines
};

// What carries from one line to the next: an open string and the settings.
// The parallel conversion predicts it for each chunk and compares the
// prediction whole, so a field added here is compared as well.
struct CarriedState {
  bool in_string = false;
  FileSettings settings;

  bool operator==(const CarriedState&) const = default;
};

// Everything the scanner keeps from one line to the next; a part's MML ends
// with its line, so IN_PART never carries.
struct Scanner {
  CarriedState carried;
  Diagnostics diagnostics;
  ResultCode first_error = ResultCode::OK;  // the conversion went on past it, when observed
};

// A scanner for one file, whose reports go to the console (or nowhere, for
// a null sink) and, when there is one, to the observer.
Scanner make_scanner(const Console& console, std::string_view base_name,
                     ConversionObserver* observer = nullptr);

// 0, or 101 once a warning has been written.
inline ResultCode scan_result(const Scanner& scanner) {
  return scanner.diagnostics.warning_written ? ResultCode::WARNING : ResultCode::OK;
}

// What a whole file gave: the first error even when the conversion went on
// past it, else scan_result.
inline ResultCode file_result(const Scanner& scanner) {
  return is_failure(scanner.first_error) ? scanner.first_error : scan_result(scanner);
}

// Converts a stretch of whole lines, as read_text_lines hands it out (it is
// followed by kTextPadding readable bytes), onto the end of block, each line
// feed written as carriage return and line feed. Returns the error that
// stopped it, with the failing line's text taken off the block again, or
// else scan_result. A line whose error the observer goes on past is left
// out of the block whole.
ResultCode scan_text_lines(Scanner& scanner, std::string_view lines, ByteBuffer& block);

// Converts the whole source into the intermediate file. A failed read is
// 103 and a failed write 105, each reported here, once.
ResultCode preprocess_file(TextReader& source, TextWriter& intermediate, std::string_view base_name,
                           const Console& console, ConversionObserver* observer = nullptr);

}  // namespace vodiv
