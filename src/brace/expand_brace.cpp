#include "brace/brace.h"
#include "brace/brace_output.h"
#include "brace/note_list.h"
#include "brace/suffix.h"

namespace vodiv {

ResultCode expand_brace(std::string_view line_start, size_t& read_pos, std::string& output_line,
                        const KeySignature& key_signature, std::string& digit_buffer,
                        uint8_t whole_note_count, uint8_t default_note_count, BendMode bend_mode,
                        uint64_t line_number, std::string_view base_name, const Console& console) {
  const SourcePlace place{base_name, line_number};
  BraceNotes notes;
  size_t body_end = 0;
  ResultCode code =
      read_brace_notes(line_start, read_pos, key_signature, notes, body_end, place, console);
  if (is_failure(code)) {
    return code;
  }
  BraceSuffix suffix;
  size_t end_pos = body_end + 1;
  code = read_brace_suffix(line_start, end_pos, notes.continuous, digit_buffer,
                           SuffixSettings{whole_note_count, default_note_count}, suffix, place,
                           console);
  if (is_failure(code)) {
    return code;
  }
  ResultCode written =
      notes.continuous
          ? write_continuous(line_start, end_pos, notes, suffix, output_line, place, console)
          : write_bend(line_start, end_pos, notes, suffix, bend_mode, output_line, place, console);
  if (is_failure(written)) {
    return written;
  }
  read_pos = end_pos;
  return code;
}

}  // namespace vodiv
