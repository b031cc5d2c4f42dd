/*
 * Formats reports, sends them to the console's sink and tells the observer, if there is one. A
 * report tied to a source line is built whole in the report buffer held by the diagnostics,
 * cleared at the start of each, and goes out in one write before the observer hears of it. The
 * tool's own wording passes through the character set conversion, while the base name, echo and
 * rest are appended byte for byte.
 */
#include "diag/diagnostics.h"

#include <cstdio>

#include "diag/messages.h"
#include "host/charset.h"

namespace vodiv {

namespace {

bool is_ascii(std::string_view text) {
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative, so without the cast none would pass
    // this test.
    if (static_cast<unsigned char>(c) >= 0x80) {
      return false;
    }
  }
  return true;
}

// The tool's own text in the console's character set. Only texts that need
// it are converted, so a run that writes nothing but ASCII converts nothing.
void append_own_text(std::string& out, const Console& console, std::string_view text) {
  if (console.charset == Charset::UTF8 && !is_ascii(text)) {
    out += shift_jis_to_utf8(text);
  } else {
    out += text;
  }
}

void send(const Console& console, std::string_view bytes) {
  if (console.sink != nullptr && !bytes.empty()) {
    console.sink->write(bytes);  // a failure to report is not itself reported
  }
}

// "%-12s(%05u)  " with the name printed whole when it is longer.
void append_header_start(std::string& out, const Diagnostics& diagnostics) {
  out += diagnostics.base_name;
  // The width counts bytes: a 5-byte name gets 7 spaces, and one of 12 or more gets none.
  if (diagnostics.base_name.size() < 12) {
    out.append(12 - diagnostics.base_name.size(), ' ');
  }
  char number[32];
  const int length = std::snprintf(number, sizeof number, "(%05llu)  ",
                                   static_cast<unsigned long long>(diagnostics.line_number));
  out.append(number, static_cast<size_t>(length));
}

void tell_observer(Diagnostics& diagnostics, const DiagnosticRecord& record) {
  if (diagnostics.observer != nullptr) {
    // Line number 0 means no source line, so the current line's text is withheld.
    diagnostics.observer->diagnostic(
        record, record.line_number == 0 ? std::string_view() : diagnostics.line);
  }
}

}  // namespace

bool write_own_text(const Console& console, std::string_view text) {
  std::string out;
  append_own_text(out, console, text);
  // False only when the sink refuses the bytes; no sink or no text counts as written.
  return console.sink == nullptr || out.empty() || console.sink->write(out);
}

void report_plain(const Console& console, ResultCode code) {
  write_own_text(console, message_text(code));
}

void report_plain(Diagnostics& diagnostics, ResultCode code) {
  report_plain(diagnostics.console, code);
  DiagnosticRecord record;
  record.code = code;
  tell_observer(diagnostics, record);
}

void report_warning(Diagnostics& diagnostics, size_t begin, size_t end) {
  // Set even when there is no sink to write to.
  diagnostics.warning_written = true;
  std::string& out = diagnostics.report;
  out.clear();
  append_header_start(out, diagnostics);
  out += "Warning : ";
  append_own_text(out, diagnostics.console, message_text(ResultCode::WARNING));
  out += '\n';
  send(diagnostics.console, out);
  // The column repeats `begin`, since a warning has no separate pointer position.
  tell_observer(diagnostics, DiagnosticRecord{ResultCode::WARNING, diagnostics.line_number, begin,
                                              begin, end, 0, diagnostics.settings});
}

void report_source_error(Diagnostics& diagnostics, const SourceError& error) {
  std::string& out = diagnostics.report;
  out.clear();
  append_header_start(out, diagnostics);
  char number[16];
  const int length = std::snprintf(number, sizeof number, "Error %d\n ", code_number(error.code));
  out.append(number, static_cast<size_t>(length));
  append_own_text(out, diagnostics.console, error_text(error.code, error.whole_note_count));
  out += "\n\n";
  out += error.echo;
  // RIGHT puts the arrow on a new line, just before the rest; otherwise the arrow ends the echo
  // and the rest follows below, indented by three spaces.
  if (error.form == PointerForm::RIGHT) {
    out += '\n';
    append_own_text(out, diagnostics.console, right_arrow());
    out += ' ';
  } else {
    append_own_text(out, diagnostics.console, left_arrow());
    out += "\n   ";
  }
  out += error.rest;
  out += '\n';
  send(diagnostics.console, out);
  tell_observer(diagnostics,
                DiagnosticRecord{error.code, diagnostics.line_number, error.begin, error.column,
                                 error.end_column, error.whole_note_count, diagnostics.settings});
}

}  // namespace vodiv
