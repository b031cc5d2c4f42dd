#include <cstdint>
#include <cstring>
#include <string>

#include "brace/brace.h"
#include "mml/notes.h"
#include "scanner/count_commands.h"
#include "scanner/lexing.h"
#include "scanner/scanner.h"
#include "scanner/stop_search.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vodiv {

namespace {

// The scanner walks a stretch of whole lines in one go. Each handler sees
// `text`: the current line from its first byte to the end of the stretch.
// Nothing is ever looked for past the line's feed, so that is as good as the
// line itself; only a report needs the line's exact end, and finds it then.
// The stretch is followed by kTextPadding readable bytes.

// Copies bytes that pass unchanged to the output. Reads and writes may run
// up to sixteen bytes past the run, which the padding and the room allow.
inline void copy_run(ByteBuffer& block, const char* from, size_t count) {
  char* at = block.room(count + 16);
#if defined(__SSE2__)
  for (size_t done = 0; done < count; done += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + done),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done)));
  }
#else
  std::memcpy(at, from, count);
#endif
  block.commit_to(at + count);
}

// The line being scanned, from its first byte to the end of the stretch,
// and the line alone, found once when it is first needed: a search for the
// line feed at every command would go over a long line again and again.
struct LineText {
  std::string_view text;
  size_t end = std::string_view::npos;

  std::string_view line(size_t from) {
    if (end == std::string_view::npos) {
      end = whole_line(text, from).size();
    }
    return text.substr(0, end);
  }
};

void tell_expansion(Scanner& scanner, LineText& line, size_t brace_pos, size_t end_pos,
                    const OutputLine& output_line, size_t before) {
  Diagnostics& diagnostics = scanner.diagnostics;
  diagnostics.observer->expansion(
      ExpansionRecord{diagnostics.line_number, line.line(brace_pos), brace_pos, end_pos,
                      output_line.block.view(before), &scanner.settings});
}

ResultCode take_brace(Scanner& scanner, LineText& line_text, size_t& read_pos, size_t& copied_to,
                      OutputLine& output_line) {
  const std::string_view text = line_text.text;
  const size_t next = read_pos + 1;
  const char after = next < text.size() ? text[next] : '\n';
  if (after == '+' || after == '-' || after == '=') {
    // Without its '}' the command runs to the line's end; the line feed is
    // left for the line's end to write.
    const std::string_view line = line_text.line(next);
    take_key_signature(scanner, line, read_pos);
    if (read_pos == line.size() && line.back() == '\n') {
      --read_pos;
    }
    return ResultCode::OK;
  }
  if (has_class(after, NOTE_LETTER | OCTAVE_MARK)) {
    copy_run(output_line.block, text.data() + copied_to, read_pos - copied_to);
    const size_t brace_pos = read_pos;
    const size_t before = output_line.block.size();
    ResultCode code = ResultCode::OK;
    if (!expand_brace_quietly(text, read_pos, output_line, scanner.settings)) {
      code = expand_brace_cold(line_text.line(brace_pos), read_pos, output_line, scanner.settings,
                               scanner.diagnostics);
    }
    copied_to = read_pos;
    if (scanner.diagnostics.observer != nullptr && !is_failure(code)) {
      tell_expansion(scanner, line_text, brace_pos, read_pos, output_line, before);
    }
    return code;
  }
  // Not a construct: the brace and the byte after it are copied unexamined,
  // unless that byte is the line's end.
  read_pos = after == '\n' ? next : next + 1;
  return ResultCode::OK;
}

// Runs a command that writes what it takes itself, after the bytes passed
// over so far; an error of its own echoes the line converted so far.
template <class Command>
ResultCode take_command(Scanner& scanner, LineText& line_text, size_t& read_pos, size_t& copied_to,
                        OutputLine& output_line, Command command) {
  copy_run(output_line.block, line_text.text.data() + copied_to, read_pos - copied_to);
  const ResultCode code = command(scanner, line_text.line(read_pos), read_pos, output_line);
  copied_to = read_pos;
  return code;
}

// Converts the stretch [0, size) of whole lines, which is followed by
// kTextPadding readable bytes.
ResultCode scan_padded_lines(Scanner& scanner, const char* data, size_t size, ByteBuffer& block) {
  size_t line_start = 0;
  while (line_start < size) {
    ++scanner.diagnostics.line_number;
    const std::string_view text(data + line_start, size - line_start);
    LineText line_text{text};
    OutputLine output_line{block, block.size()};
    size_t read_pos = 0;
    size_t copied_to = 0;
    if (scanner.state == IN_STRING) {
      continue_string(scanner.state, text, read_pos, 0);
    } else {
      scanner.state = LINE_TOP;
    }
    bool line_ended = false;
    while (!line_ended) {
      // An open string has already taken the rest of the line.
      if (scanner.state != IN_STRING) {
        read_pos =
            find_padded_stop(text.data(), read_pos, text.size(),
                             stop_set(scanner.state == IN_PART, scanner.settings.whole_count_set));
      }
      if (read_pos == text.size()) {
        copy_run(block, text.data() + copied_to, read_pos - copied_to);
        line_start = size;
        break;  // the last line, without a line feed
      }
      ResultCode code = ResultCode::OK;
      switch (text[read_pos]) {
        case '\n':
          copy_run(block, text.data() + copied_to, read_pos - copied_to);
          block.append("\r\n", 2);
          line_start += read_pos + 1;
          line_ended = true;
          break;
        case '\'':
          take_apostrophe(scanner.state, scanner.settings.bend_mode, text, read_pos);
          continue;
        case ';':
          take_comment(text, read_pos);
          continue;
        case 'C':
          code = take_command(scanner, line_text, read_pos, copied_to, output_line,
                              take_whole_note_command);
          break;
        case 'l':
          code = take_command(scanner, line_text, read_pos, copied_to, output_line,
                              take_length_command);
          break;
        default:
          code = take_brace(scanner, line_text, read_pos, copied_to, output_line);
          break;
      }
      if (is_failure(code)) {
        output_line.discard();
        return code;
      }
    }
  }
  return scan_result(scanner);
}

// A copy of the text with the padding after it, for callers whose text has none.
ResultCode scan_unpadded_lines(Scanner& scanner, std::string_view lines, ByteBuffer& block) {
  std::string padded(lines);
  padded.append(kTextPadding, '\0');
  return scan_padded_lines(scanner, padded.data(), lines.size(), block);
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
  return scan_unpadded_lines(scanner, line, block);
}

ResultCode scan_lines(Scanner& scanner, std::string_view lines, ByteBuffer& block) {
  return scan_unpadded_lines(scanner, lines, block);
}

ResultCode scan_text_lines(Scanner& scanner, std::string_view lines, ByteBuffer& block) {
  return scan_padded_lines(scanner, lines.data(), lines.size(), block);
}

}  // namespace vodiv
