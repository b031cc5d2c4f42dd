#include <array>
#include <cstdint>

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

// Bytes that may start something, by the contexts in which they do; all
// other bytes are copied in runs.
enum StopMask : uint8_t {
  STOP_ANYWHERE = 1,    // ' and ;
  STOP_IN_PART = 2,     // l and {
  STOP_WHOLE_NOTE = 4,  // C, until a C command has been taken
};

constexpr std::array<uint8_t, 256> make_stop_table() {
  std::array<uint8_t, 256> table{};
  table[static_cast<uint8_t>('\'')] = STOP_ANYWHERE;
  table[static_cast<uint8_t>(';')] = STOP_ANYWHERE;
  table[static_cast<uint8_t>('l')] = STOP_IN_PART;
  table[static_cast<uint8_t>('{')] = STOP_IN_PART;
  table[static_cast<uint8_t>('C')] = STOP_WHOLE_NOTE;
  return table;
}

constexpr std::array<uint8_t, 256> kStopTable = make_stop_table();

uint8_t stop_mask(const Scanner& scanner) {
  if (scanner.state != IN_PART) {
    return STOP_ANYWHERE;
  }
  return scanner.settings.whole_count_set ? STOP_ANYWHERE | STOP_IN_PART
                                          : STOP_ANYWHERE | STOP_IN_PART | STOP_WHOLE_NOTE;
}

// The first byte at or after from that may start something under mask.
size_t find_stop(std::string_view line, size_t from, uint8_t mask) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(line.data());
  const size_t size = line.size();
  size_t pos = from;
  while (pos + 4 <= size) {
    if ((kStopTable[bytes[pos]] | kStopTable[bytes[pos + 1]] | kStopTable[bytes[pos + 2]] |
         kStopTable[bytes[pos + 3]]) &
        mask) {
      break;
    }
    pos += 4;
  }
  while (pos < size && (kStopTable[bytes[pos]] & mask) == 0) {
    ++pos;
  }
  return pos;
}

// Bytes passed over are the same in the OutputLine as in the source, so they
// are not copied one piece at a time: the run from copied_to up to read_pos
// goes in one append when something else is to be written, or at the end.
void flush(Scanner& scanner, std::string_view line, size_t& copied_to, size_t read_pos) {
  scanner.output_line.append(line.data() + copied_to, read_pos - copied_to);
  copied_to = read_pos;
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
    read_pos = line.size();
    scanner.state = IN_STRING;
    return;
  }
  read_pos = close + 1;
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
      read_pos = line.size();
      return;
    }
    read_pos = gap + 1;
    scanner.state = IN_PART;
    return;
  }
  read_pos = next;
}

void take_comment(std::string_view line, size_t& read_pos) {
  size_t close = line.find(';', read_pos + 1);
  read_pos = close == std::string_view::npos ? line.size() : close + 1;
}

bool starts_construct(char c) {
  return c == '<' || c == '>' || (c >= 'a' && c <= 'g');
}

ResultCode take_brace(Scanner& scanner, std::string_view line, size_t& read_pos, size_t& copied_to,
                      std::string_view base_name, const Console& console) {
  const size_t next = read_pos + 1;
  const char after = next < line.size() ? line[next] : '\0';
  if (next < line.size() && (after == '+' || after == '-' || after == '=')) {
    flush(scanner, line, copied_to, read_pos);
    take_key_signature(scanner, line, read_pos);
    copied_to = read_pos;
    return ResultCode::OK;
  }
  if (next < line.size() && starts_construct(after)) {
    flush(scanner, line, copied_to, read_pos);
    const FileSettings& settings = scanner.settings;
    ResultCode code =
        expand_brace(line, read_pos, scanner.output_line, settings.key_signature,
                     scanner.digit_buffer, settings.whole_note_count, settings.default_note_count,
                     settings.bend_mode, scanner.line_number, base_name, console);
    copied_to = read_pos;
    if (code == ResultCode::WARNING) {
      scanner.scan_result = ResultCode::WARNING;
    }
    return code;
  }
  // Not a construct: the brace and the byte after it are copied unexamined.
  read_pos = next < line.size() ? next + 1 : next;
  return ResultCode::OK;
}

}  // namespace

ResultCode scan_line(Scanner& scanner, std::string_view line, std::string_view base_name,
                     const Console& console) {
  ++scanner.line_number;
  scanner.output_line.clear();
  size_t read_pos = 0;
  size_t copied_to = 0;
  if (scanner.state == IN_STRING) {
    continue_string(scanner, line, read_pos, 0);
  } else {
    scanner.state = LINE_TOP;
  }
  while (read_pos < line.size()) {
    read_pos = find_stop(line, read_pos, stop_mask(scanner));
    if (read_pos == line.size()) {
      break;
    }
    ResultCode code = ResultCode::OK;
    switch (line[read_pos]) {
      case '\'':
        take_apostrophe(scanner, line, read_pos);
        break;
      case ';':
        take_comment(line, read_pos);
        break;
      case 'C':
        // The commands write what they take themselves, and an error of
        // theirs echoes the OutputLine so far.
        flush(scanner, line, copied_to, read_pos);
        code = take_whole_note_command(scanner, line, read_pos, base_name, console);
        copied_to = read_pos;
        break;
      case 'l':
        flush(scanner, line, copied_to, read_pos);
        code = take_length_command(scanner, line, read_pos, base_name, console);
        copied_to = read_pos;
        break;
      default:
        code = take_brace(scanner, line, read_pos, copied_to, base_name, console);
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
  flush(scanner, line, copied_to, line.size());
  return scanner.scan_result;
}

}  // namespace vodiv
