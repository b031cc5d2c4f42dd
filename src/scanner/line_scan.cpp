#include <cstring>

#include "scanner/count_commands.h"
#include "scanner/scanner.h"

namespace vodiv {

namespace {

bool is_part_letter(char c, BendMode& mode) {
  switch (c) {
    case 'D':
    case 'E':
    case 'F':
      mode = BEND_PERIOD;
      return true;
    case 'A':
    case 'B':
    case 'C':
    case 'G':
    case 'H':
    case 'I':
    case 'J':
    case 'K':
    case 'X':
    case 'Y':
    case 'Z':
      mode = BEND_SEMITONE;
      return true;
    default:
      return false;
  }
}

// Bytes that may start something in each context; all others are copied in runs.
bool is_special(char c, ScanState state) {
  if (c == '\'' || c == ';') {
    return true;
  }
  return state == IN_PART && (c == 'C' || c == 'l' || c == '{');
}

void copy_to(Scanner& scanner, std::string_view line, size_t& read_pos, size_t end) {
  scanner.output_line.append(line.data() + read_pos, end - read_pos);
  read_pos = end;
}

// A double quote closes a string unless a backslash stands just before it;
// the line's first byte has nothing before it.
size_t find_closing_quote(std::string_view line, size_t from) {
  for (size_t pos = from; pos < line.size(); ++pos) {
    if (line[pos] == '"' && (pos == 0 || line[pos - 1] != '\\')) {
      return pos;
    }
  }
  return std::string_view::npos;
}

void continue_string(Scanner& scanner, std::string_view line, size_t& read_pos, size_t from) {
  size_t close = find_closing_quote(line, from);
  if (close == std::string_view::npos) {
    copy_to(scanner, line, read_pos, line.size());
    scanner.state = IN_STRING;
    return;
  }
  copy_to(scanner, line, read_pos, close + 1);
  scanner.state = LINE_TOP;
}

void take_apostrophe(Scanner& scanner, std::string_view line, size_t& read_pos) {
  scanner.state = LINE_TOP;
  const size_t next = read_pos + 1;
  if (next < line.size() && line[next] == '"') {
    continue_string(scanner, line, read_pos, next + 1);
    return;
  }
  BendMode mode = BEND_SEMITONE;
  if (next < line.size() && is_part_letter(line[next], mode)) {
    scanner.settings.bend_mode = mode;
    size_t gap = line.find_first_of(" \t", next + 1);
    if (gap == std::string_view::npos) {
      copy_to(scanner, line, read_pos, line.size());
      return;
    }
    copy_to(scanner, line, read_pos, gap + 1);
    scanner.state = IN_PART;
    return;
  }
  copy_to(scanner, line, read_pos, next);
}

void take_comment(Scanner& scanner, std::string_view line, size_t& read_pos) {
  size_t close = line.find(';', read_pos + 1);
  copy_to(scanner, line, read_pos, close == std::string_view::npos ? line.size() : close + 1);
}

bool starts_construct(char c) {
  return c == '<' || c == '>' || (c >= 'a' && c <= 'g');
}

ResultCode take_brace(Scanner& scanner, std::string_view line, size_t& read_pos,
                      std::string_view base_name, const Console& console) {
  const size_t next = read_pos + 1;
  const char after = next < line.size() ? line[next] : '\0';
  if (next < line.size() && (after == '+' || after == '-' || after == '=')) {
    take_key_signature(scanner, line, read_pos);
    return ResultCode::OK;
  }
  if (next < line.size() && starts_construct(after)) {
    const FileSettings& settings = scanner.settings;
    ResultCode code =
        expand_brace(line, read_pos, scanner.output_line, settings.key_signature,
                     scanner.digit_buffer, settings.whole_note_count, settings.default_note_count,
                     settings.bend_mode, scanner.line_number, base_name, console);
    if (code == ResultCode::WARNING) {
      scanner.scan_result = ResultCode::WARNING;
    }
    return code;
  }
  // Not a construct: the brace and the byte after it are copied unexamined.
  copy_to(scanner, line, read_pos, next < line.size() ? next + 1 : next);
  return ResultCode::OK;
}

}  // namespace

ResultCode scan_line(Scanner& scanner, std::string_view line, std::string_view base_name,
                     const Console& console) {
  ++scanner.line_number;
  scanner.output_line.clear();
  size_t read_pos = 0;
  if (scanner.state == IN_STRING) {
    continue_string(scanner, line, read_pos, 0);
  } else {
    scanner.state = LINE_TOP;
  }
  while (read_pos < line.size()) {
    size_t run = read_pos;
    while (run < line.size() && !is_special(line[run], scanner.state)) {
      ++run;
    }
    copy_to(scanner, line, read_pos, run);
    if (read_pos == line.size()) {
      break;
    }
    ResultCode code = ResultCode::OK;
    switch (line[read_pos]) {
      case '\'':
        take_apostrophe(scanner, line, read_pos);
        break;
      case ';':
        take_comment(scanner, line, read_pos);
        break;
      case 'C':
        if (scanner.settings.whole_count_set) {
          copy_to(scanner, line, read_pos, read_pos + 1);
        } else {
          code = take_whole_note_command(scanner, line, read_pos, base_name, console);
        }
        break;
      case 'l':
        code = take_length_command(scanner, line, read_pos, base_name, console);
        break;
      default:
        code = take_brace(scanner, line, read_pos, base_name, console);
        break;
    }
    if (is_failure(code)) {
      return code;
    }
    if (scanner.state == IN_STRING) {
      // An unclosed string has taken the rest of the line.
      break;
    }
  }
  return scanner.scan_result;
}

}  // namespace vodiv
