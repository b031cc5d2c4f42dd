/*
 * Builds the diagnostics and writes them to a console's stream. Warnings and source errors start
 * with the file name and line number, followed by the message for the code; a source error goes on
 * with the echoed source and an arrow. The tool's own texts pass through write_own_text, while
 * names and echoed source go out byte for byte through write_bytes.
 */
#include "diag/report.h"

#include <string>

#include "diag/messages.h"
#include "host/system.h"

namespace vodiv {

namespace {

void write_bytes(const Console& console, std::string_view bytes) {
  // An empty view may hold a null pointer, so fwrite is not called for it.
  if (!bytes.empty()) {
    std::fwrite(bytes.data(), 1, bytes.size(), console.stream);
  }
}

// "%-12s(%05u)  " with the name printed whole when it is longer.
std::string header_start(const SourcePlace& place) {
  std::string head(place.base_name);
  // A name of 5 bytes gets 7 spaces, one of 12 or more none.
  if (head.size() < 12) {
    head.append(12 - head.size(), ' ');
  }
  char number[32];
  int length = std::snprintf(number, sizeof number, "(%05llu)  ",
                             static_cast<unsigned long long>(place.line_number));
  head.append(number, static_cast<size_t>(length));
  return head;
}

}  // namespace

// The one place where the tool's own texts change their encoding.
void write_own_text(const Console& console, std::string_view text) {
  if (console.charset == Charset::UTF8) {
    write_bytes(console, shift_jis_to_utf8(text));
  } else {
    write_bytes(console, text);
  }
}

void report_plain(const Console& console, ResultCode code) {
  write_own_text(console, message_text(code));
}

void report_warning(const Console& console, const SourcePlace& place) {
  write_bytes(console, header_start(place));
  write_own_text(console, "Warning : ");
  write_own_text(console, message_text(ResultCode::WARNING));
  write_bytes(console, "\n");
}

void report_error_header(const Console& console, const SourcePlace& place, ResultCode code,
                         int whole_note_count) {
  std::string head = header_start(place);
  char number[16];
  // The space after the line break indents the message that follows.
  int length = std::snprintf(number, sizeof number, "Error %d\n ", code_number(code));
  head.append(number, static_cast<size_t>(length));
  write_bytes(console, head);
  write_own_text(console, error_text(code, whole_note_count));
  write_bytes(console, "\n\n");
}

void report_source_error(const Console& console, const SourcePlace& place, ResultCode code,
                         std::string_view echo, PointerForm form, std::string_view rest,
                         int whole_note_count) {
  report_error_header(console, place, code, whole_note_count);
  write_bytes(console, echo);
  if (form == PointerForm::RIGHT) {
    write_bytes(console, "\n");
    write_own_text(console, right_arrow());
    write_bytes(console, " ");
  } else {
    write_own_text(console, left_arrow());
    write_bytes(console, "\n   ");
  }
  write_bytes(console, rest);
  write_bytes(console, "\n");
}

}  // namespace vodiv
