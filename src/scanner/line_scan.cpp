#include <array>
#include <cstdint>
#include <cstring>

#include "brace/brace.h"
#include "mml/notes.h"
#include "scanner/count_commands.h"
#include "scanner/scanner.h"
#include "scanner/stop_search.h"

namespace vodiv {

namespace {

// Bytes passed over are the same in the output as in the source, so they
// are not copied one piece at a time: the run from copied_to up to read_pos
// goes in one append when something else is to be written, or at the end.
void flush(OutputLine& output_line, std::string_view line, size_t& copied_to, size_t read_pos) {
  output_line.block.append(line.data() + copied_to, read_pos - copied_to);
  copied_to = read_pos;
}

// The run that ends the line, its line feed written as CR LF.
void flush_line_end(OutputLine& output_line, std::string_view line, size_t copied_to) {
  size_t end = line.size();
  const bool feed = end > copied_to && line[end - 1] == '\n';
  if (feed) {
    --end;
  }
  output_line.block.append(line.data() + copied_to, end - copied_to);
  if (feed) {
    output_line.block.append("\r\n", 2);
  }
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
  const size_t close = find_closing_quote(line, from);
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
  if (next < line.size() && has_class(line[next], PART_LETTER)) {
    scanner.settings.bend_mode = part_bend_mode(line[next]);
    const size_t gap = line.find_first_of(" \t", next + 1);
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
  const size_t close = line.find(';', read_pos + 1);
  read_pos = close == std::string_view::npos ? line.size() : close + 1;
}

ResultCode take_brace(Scanner& scanner, std::string_view line, size_t& read_pos, size_t& copied_to,
                      OutputLine& output_line) {
  const size_t next = read_pos + 1;
  if (next >= line.size()) {
    read_pos = next;
    return ResultCode::OK;
  }
  const char after = line[next];
  if (after == '+' || after == '-' || after == '=') {
    take_key_signature(scanner, line, read_pos);
    return ResultCode::OK;
  }
  if (has_class(after, NOTE_LETTER | OCTAVE_MARK)) {
    flush(output_line, line, copied_to, read_pos);
    const size_t brace_pos = read_pos;
    const size_t before = output_line.block.size();
    const ResultCode code =
        expand_brace(line, read_pos, output_line, scanner.settings, scanner.diagnostics);
    copied_to = read_pos;
    Diagnostics& diagnostics = scanner.diagnostics;
    if (diagnostics.observer != nullptr && !is_failure(code)) {
      diagnostics.observer->expansion(ExpansionRecord{diagnostics.line_number, line, brace_pos,
                                                      read_pos, output_line.block.view(before),
                                                      &scanner.settings});
    }
    return code;
  }
  // Not a construct: the brace and the byte after it are copied unexamined.
  read_pos = next + 1;
  return ResultCode::OK;
}

}  // namespace

Scanner make_scanner(const Console& console, std::string_view base_name,
                     ConversionObserver* observer) {
  Scanner scanner;
  scanner.diagnostics.console = console;
  scanner.diagnostics.base_name = base_name;
  scanner.diagnostics.observer = observer;
  return scanner;
}

ResultCode scan_line(Scanner& scanner, std::string_view line, ByteBuffer& block) {
  ++scanner.diagnostics.line_number;
  OutputLine output_line{block, block.size()};
  size_t read_pos = 0;
  size_t copied_to = 0;
  if (scanner.state == IN_STRING) {
    continue_string(scanner, line, read_pos, 0);
  } else {
    scanner.state = LINE_TOP;
  }
  while (read_pos < line.size() && scanner.state != IN_STRING) {
    read_pos = find_stop(line.data(), read_pos, line.size(),
                         stop_set(scanner.state == IN_PART, scanner.settings.whole_count_set));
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
        // theirs echoes the line converted so far.
        flush(output_line, line, copied_to, read_pos);
        code = take_whole_note_command(scanner, line, read_pos, output_line);
        copied_to = read_pos;
        break;
      case 'l':
        flush(output_line, line, copied_to, read_pos);
        code = take_length_command(scanner, line, read_pos, output_line);
        copied_to = read_pos;
        break;
      default:
        code = take_brace(scanner, line, read_pos, copied_to, output_line);
        break;
    }
    if (is_failure(code)) {
      output_line.discard();
      return code;
    }
  }
  flush_line_end(output_line, line, copied_to);
  return scan_result(scanner);
}

ResultCode scan_lines(Scanner& scanner, std::string_view lines, ByteBuffer& block) {
  const char* data = lines.data();
  size_t start = 0;
  while (start < lines.size()) {
    const void* feed = std::memchr(data + start, '\n', lines.size() - start);
    const size_t end = feed == nullptr
                           ? lines.size()
                           : static_cast<size_t>(static_cast<const char*>(feed) - data) + 1;
    const ResultCode code = scan_line(scanner, lines.substr(start, end - start), block);
    if (is_failure(code)) {
      return code;
    }
    start = end;
  }
  return scan_result(scanner);
}

}  // namespace vodiv
