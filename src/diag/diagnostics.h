#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/console.h"
#include "mml/result_code.h"
#include "mml/settings.h"

namespace vodiv {

// One diagnostic as a record, for tools that show it in their own form.
// Columns are byte offsets in the source line, from 0.
struct DiagnosticRecord {
  ResultCode code = ResultCode::OK;
  uint64_t line_number = 0;  // 0 for a fault of the whole file (103, 105)
  size_t begin = 0;          // the first byte of the construct or command concerned
  size_t column = 0;         // the byte the report points at
  size_t end_column = 0;     // just past the construct or command, as far as it was read
  int whole_note_count = 0;  // named by the text of 204
  // The settings in force where it was found; none for a fault of the whole file.
  const FileSettings* settings = nullptr;
};

// A brace construct and the plain MML that replaced it.
struct ExpansionRecord {
  uint64_t line_number = 0;
  std::string_view line;                   // the source line
  size_t column = 0;                       // the construct's '{'
  size_t end_column = 0;                   // just past its suffix
  std::string_view expansion;              // the bytes written in its place
  const FileSettings* settings = nullptr;  // the settings it was expanded with
};

// Told of every diagnostic and expansion, in file order, as they happen.
// `line` is the source line from its first byte, at least as far as the
// record's end column, and empty for a fault of the whole file; like the
// views of an expansion it lasts only for the call.
class ConversionObserver {
 public:
  virtual ~ConversionObserver() = default;
  virtual void diagnostic(const DiagnosticRecord& record, std::string_view line) = 0;
  virtual void expansion(const ExpansionRecord& record) = 0;
  // Asked once after each failed command or construct, whose records (a
  // 200 and its 201, say) are told by then: true leaves the rest of the
  // failing line and goes on with the next, for a tool that shows every
  // error of a song. The compiler's conversion stops at the first.
  virtual bool resumes_after_error() { return false; }
  // Told as each line begins, before anything of it, with what it begins
  // in, and of each l command taken with its bytes: for a tool that keeps
  // the state at places of the song as the conversion passes them.
  virtual void line_begins(uint64_t /*line_number*/, const FileSettings& /*settings*/,
                           bool /*in_string*/) {}
  virtual void length_taken(std::string_view /*command*/) {}
};

// Everything a report needs, kept by the scanner for the whole file.
struct Diagnostics {
  Console console;
  std::string_view base_name;
  uint64_t line_number = 0;
  bool warning_written = false;
  ConversionObserver* observer = nullptr;
  std::string_view line;  // the line being converted, from its first byte, for the observer
  const FileSettings* settings = nullptr;  // in force while a line is converted, for the observer
  std::string report;                      // each report is built here and written in one piece
};

enum class PointerForm : uint8_t {
  RIGHT,  // "\n→ rest\n": the rest stands on its own line
  LEFT,   // "←\n   rest\n": the arrow follows the echo
};

// A source error's cuts of the line, and where it points in the source.
struct SourceError {
  ResultCode code = ResultCode::OK;
  std::string_view echo;
  PointerForm form = PointerForm::RIGHT;
  std::string_view rest;
  size_t begin = 0;
  size_t column = 0;
  size_t end_column = 0;
  int whole_note_count = 0;
};

// The tool's own text, in the console's character set, in one write; false
// when the write failed.
bool write_own_text(const Console& console, std::string_view text);

// Codes 102 to 106: the message alone, no line break.
void report_plain(const Console& console, ResultCode code);
void report_plain(Diagnostics& diagnostics, ResultCode code);

// One warning line (101), for the construct or command at [begin, end).
void report_warning(Diagnostics& diagnostics, size_t begin, size_t end);

// A source error: header, echo and pointer line.
void report_source_error(Diagnostics& diagnostics, const SourceError& error);

}  // namespace vodiv
