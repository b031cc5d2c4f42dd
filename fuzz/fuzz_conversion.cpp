// Feeds arbitrary bytes, as a source file, through the conversion a real run
// makes, and checks what must hold for every input:
//   - the result is 0, 101 or a source error code;
//   - the diagnostics are warning lines, then for an error exactly one report
//     of the right shape (two when 200 is followed by 201);
//   - on success every line break read is written as CR LF, and every line
//     without a brace construct is copied byte for byte;
//   - on an error the intermediate text is exactly what converting the lines
//     before the failing one gives;
//   - the same bytes give the same result twice, the text-mode reading is
//     the same as reading the already cleaned text, and a line that crosses
//     a read block changes nothing;
//   - a conversion that goes on after errors, as the companions' does, tells
//     first what the stopping one tells, and after the first failing line
//     tells what it tells when that line ends where its error begins;
//   - the editor's walk of the settings carries what that conversion does,
//     and the lexical reading, told where that conversion failed, shows a
//     construct exactly where it expanded one, as far as it read it;
//   - the page of vodiv-check shows every line, diagnostic and construct,
//     with a picture on each card, and nothing of the song becomes markup.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "brace/brace.h"
#include "brace/brace_reader.h"
#include "check/json.h"
#include "check/page_html.h"
#include "convert/parallel_file.h"
#include "host/byte_io.h"
#include "host/text_file.h"
#include "scanner/lexical_spans.h"
#include "scanner/scanner.h"
#include "scanner/state_walk.h"
#include "support/byte_doubles.h"
#include "support/tool_texts.h"

namespace {

using vodiv::ResultCode;

constexpr std::string_view kBaseName = "song.upi";
constexpr std::string_view kRightPointer = "\n\x81\xA8 ";   // line break, →, space
constexpr std::string_view kLeftPointer = "\x81\xA9\n   ";  // ←, line break, three spaces

enum Pointers { RIGHT_ONLY, LEFT_ONLY, EITHER };

// The texts are pointed at rather than viewed: the table is set up before
// the strings may be.
struct ErrorForm {
  int code;
  const std::string* text;  // for 204, up to the "(C" before the whole-note count
  Pointers pointers;
};

const ErrorForm kErrorForms[] = {
    {200, &tool_text::k200, RIGHT_ONLY},
    {201, &tool_text::k201, RIGHT_ONLY},
    {202, &tool_text::k202, RIGHT_ONLY},
    {203, &tool_text::k203, RIGHT_ONLY},
    {204, &tool_text::k204_before_count, RIGHT_ONLY},
    {205, &tool_text::k205, RIGHT_ONLY},
    {206, &tool_text::k206, RIGHT_ONLY},
    // a field, or no room left by the defaults
    {207, &tool_text::k207, EITHER},
    {208, &tool_text::k208, RIGHT_ONLY},
    {209, &tool_text::k209, LEFT_ONLY},
    {210, &tool_text::k210, LEFT_ONLY},
    {211, &tool_text::k211, RIGHT_ONLY},
};

// A broken property ends the run, so that libFuzzer keeps the input.
void require(bool holds, const char* property) {
  if (!holds) {
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
  }
}

const ErrorForm* error_form(int code) {
  for (const ErrorForm& form : kErrorForms) {
    if (form.code == code) {
      return &form;
    }
  }
  return nullptr;
}

struct Conversion {
  int result = 0;
  std::string intermediate;
  std::string diagnostics;

  bool operator==(const Conversion&) const = default;
};

// What the driver does between opening and closing the two files, with the
// given read and write block sizes.
Conversion convert(std::string_view source, size_t read_size = 1 << 20,
                   size_t block_size = 1 << 20) {
  vodiv::StringSource in(source);
  vodiv::CaptureSink out;
  vodiv::CaptureSink err;
  vodiv::TextReader reader = vodiv::make_text_reader(in, read_size);
  vodiv::TextWriter writer = vodiv::make_text_writer(out, block_size);
  const vodiv::Console console{&err, vodiv::Charset::SHIFT_JIS};
  Conversion conversion;
  conversion.result =
      vodiv::code_number(vodiv::preprocess_file(reader, writer, kBaseName, console));
  require(vodiv::finish_text(writer), "a memory sink takes every write");
  conversion.intermediate = out.text();
  conversion.diagnostics = err.text();
  return conversion;
}

// The same through the conversion by chunks, with tiny chunks and a few
// threads.
Conversion convert_in_parallel(std::string_view source, const vodiv::ParallelPlan& plan) {
  vodiv::StringSource in(source);
  vodiv::CaptureSink out;
  vodiv::CaptureSink err;
  vodiv::TextReader reader = vodiv::make_text_reader(in);
  vodiv::TextWriter writer = vodiv::make_text_writer(out, 64);
  const vodiv::Console console{&err, vodiv::Charset::SHIFT_JIS};
  Conversion conversion;
  conversion.result = vodiv::code_number(
      vodiv::preprocess_file_in_parallel(reader, writer, kBaseName, console, plan));
  require(vodiv::finish_text(writer), "a memory sink takes every write");
  conversion.intermediate = out.text();
  conversion.diagnostics = err.text();
  return conversion;
}

// Wherever the quiet path expands a construct, the reporting path must give
// the same bytes and position, with no report at all.
void check_quiet_path(std::string_view line, vodiv::BendMode mode) {
  vodiv::FileSettings settings;
  settings.bend_mode = mode;
  settings.key_signature.entries[5] = 1;
  for (size_t brace = line.find('{'); brace != std::string_view::npos;
       brace = line.find('{', brace + 1)) {
    const char next = brace + 1 < line.size() ? line[brace + 1] : '\0';
    if (!(next == '<' || next == '>' || (next >= 'a' && next <= 'g'))) {
      continue;
    }
    vodiv::ByteBuffer quiet_block;
    vodiv::ByteBuffer cold_block;
    vodiv::OutputLine quiet{quiet_block, 0};
    vodiv::OutputLine cold{cold_block, 0};
    size_t quiet_pos = brace;
    size_t cold_pos = brace;
    // The quiet path's own reading, into the tokens it holds in place.
    const auto reading =
        vodiv::read_brace<vodiv::InPlaceTokens<vodiv::kTokensInPlace>>(line, quiet_pos, &settings);
    if (!reading.quiet()) {
      continue;
    }
    vodiv::write_expansion(reading, quiet);
    quiet_pos = reading.end_pos;
    vodiv::CaptureSink err;
    vodiv::Diagnostics diagnostics;
    diagnostics.console = vodiv::Console{&err, vodiv::Charset::SHIFT_JIS};
    diagnostics.base_name = kBaseName;
    const vodiv::ResultCode code =
        vodiv::expand_brace_cold(line, cold_pos, cold, settings, diagnostics);
    require(code == vodiv::ResultCode::OK && err.text().empty(),
            "what the quiet path expands raises no report");
    require(cold_pos == quiet_pos && cold_block.view() == quiet_block.view(),
            "the quiet and the reporting path expand alike");
  }
}

// The text as read in text mode: Ctrl-Z ends it, carriage returns vanish.
std::string text_read(std::string_view raw) {
  std::string text;
  for (char c : raw) {
    if (c == '\x1A') {
      break;
    }
    if (c != '\r') {
      text.push_back(c);
    }
  }
  return text;
}

// Lines with their ends; a last piece without an end is a line too.
std::vector<std::string_view> split_lines(std::string_view text, std::string_view end) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t found = text.find(end, start);
    size_t stop = found == std::string_view::npos ? text.size() : found + end.size();
    lines.push_back(text.substr(start, stop - start));
    start = stop;
  }
  return lines;
}

size_t count_of(std::string_view text, std::string_view piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string_view::npos;
       at = text.find(piece, at + piece.size())) {
    ++count;
  }
  return count;
}

bool is_body_byte(char c) {
  return (c >= 'a' && c <= 'g') || c == '<' || c == '>' || c == '+' || c == '-' || c == '=' ||
         c == '}';
}

// Bytes an expansion is made of: note tokens, numbers and their marks.
bool is_expansion_byte(char c) {
  return (c >= 'a' && c <= 'g') || c == '<' || c == '>' || c == '+' || c == '-' || c == '=' ||
         (c >= '0' && c <= '9') || c == '#' || c == '_' || c == ',' || c == '.';
}

bool is_part_letter(char c) {
  return c != '\0' && std::string_view("ABCDEFGHIJKXYZ").find(c) != std::string_view::npos;
}

char byte_at(std::string_view line, size_t pos) {
  return pos < line.size() ? line[pos] : '\0';
}

// Up to three decimal digits, as a successful conversion reads them.
size_t digits_at(std::string_view line, size_t pos) {
  size_t count = 0;
  while (count < 3 && byte_at(line, pos + count) >= '0' && byte_at(line, pos + count) <= '9') {
    ++count;
  }
  return count;
}

size_t closing_quote(std::string_view line, size_t from) {
  for (size_t i = from; i < line.size(); ++i) {
    if (line[i] == '"' && (i == 0 || line[i - 1] != '\\')) {
      return i;
    }
  }
  return std::string_view::npos;
}

// The lexical rules alone, written down again: where a successful conversion
// replaces text. Nothing here depends on the values of counts or pitches.
struct Lexer {
  bool in_string = false;
  bool whole_count_set = false;

  struct Span {
    size_t begin;
    size_t end;
  };

  std::vector<Span> constructs(std::string_view line) {
    std::vector<Span> spans;
    size_t pos = 0;
    bool in_part = false;
    if (in_string) {
      const size_t close = closing_quote(line, 0);
      if (close == std::string_view::npos) {
        return spans;
      }
      in_string = false;
      pos = close + 1;
    }
    while (pos < line.size()) {
      const char c = line[pos];
      const char next = byte_at(line, pos + 1);
      if (c == '\'') {
        in_part = false;
        if (next == '"') {
          const size_t close = closing_quote(line, pos + 2);
          if (close == std::string_view::npos) {
            in_string = true;
            return spans;
          }
          pos = close + 1;
        } else if (pos + 1 < line.size() && is_part_letter(next)) {
          const size_t gap = line.find_first_of(" \t", pos + 2);
          in_part = gap != std::string_view::npos;
          pos = in_part ? gap + 1 : line.size();
        } else {
          pos += 1;
        }
      } else if (c == ';') {
        const size_t close = line.find(';', pos + 1);
        pos = close == std::string_view::npos ? line.size() : close + 1;
      } else if (in_part && c == 'C' && !whole_count_set) {
        if (next == '$') {
          pos += 4;
          whole_count_set = true;
        } else {
          const size_t digits = digits_at(line, pos + 1);
          pos += 1 + digits;
          whole_count_set = digits > 0;
        }
      } else if (in_part && c == 'l') {
        size_t at = pos + 1;
        const bool sharp = next == '#';
        at += sharp ? 1 : 0;
        if (byte_at(line, at) == '$') {
          at += 3;
        } else if (digits_at(line, at) > 0 || sharp) {
          at += digits_at(line, at);
        } else {
          pos += 1;
          continue;
        }
        while (byte_at(line, at) == '.') {
          ++at;
        }
        pos = at;
      } else if (in_part && c == '{' && (next == '+' || next == '-' || next == '=')) {
        const size_t close = line.find('}', pos + 2);
        pos = close == std::string_view::npos ? line.size() : close + 1;
      } else if (in_part && c == '{' &&
                 (next == '<' || next == '>' || (next >= 'a' && next <= 'g'))) {
        pos = construct_end(line, pos, spans);
      } else if (in_part && c == '{') {
        pos = std::min(pos + 2, line.size());
      } else {
        pos += 1;
      }
    }
    return spans;
  }

  // A construct from its '{' through its suffix.
  static size_t construct_end(std::string_view line, size_t brace, std::vector<Span>& spans) {
    size_t at = brace + 1;
    size_t notes = 0;
    while (at < line.size() && is_body_byte(line[at]) && line[at] != '}') {
      notes += line[at] >= 'a' && line[at] <= 'g' ? 1 : 0;
      ++at;
    }
    at += 1;  // the '}'
    if (byte_at(line, at) == '#') {
      ++at;
    }
    if (byte_at(line, at) == '$') {
      at += 3;
    }
    at += digits_at(line, at);
    while (byte_at(line, at) == '.') {
      ++at;
    }
    if (notes == 2) {
      bool delay_given = false;
      bool speed_given = false;
      while (byte_at(line, at) == ',' && !speed_given) {
        ++at;
        const size_t digits = digits_at(line, at);
        if (delay_given) {
          speed_given = true;
        }
        delay_given = true;
        at += digits;
      }
    }
    at = std::min(at, line.size());
    spans.push_back({brace, at});
    return at;
  }
};

// Bytes that no expansion holds, in order.
std::string foreign_bytes(std::string_view text) {
  std::string kept;
  for (char c : text) {
    if (!is_expansion_byte(c)) {
      kept.push_back(c);
    }
  }
  return kept;
}

// One converted line against its source line: outside the constructs every
// byte is copied, and what stands in for a construct holds no other bytes.
void check_line(Lexer& lexer, std::string_view read, std::string_view out) {
  const std::vector<Lexer::Span> spans = lexer.constructs(read);
  if (spans.empty()) {
    require(read == out, "a line without a construct is copied byte for byte");
    return;
  }
  std::string outside;
  size_t from = 0;
  for (const Lexer::Span& span : spans) {
    outside.append(read.substr(from, span.begin - from));
    from = span.end;
  }
  outside.append(read.substr(from));
  require(out.starts_with(read.substr(0, spans.front().begin)),
          "the text before the first construct is copied");
  require(out.ends_with(read.substr(spans.back().end)),
          "the text after the last construct is copied");
  require(foreign_bytes(out) == foreign_bytes(outside),
          "constructs are replaced by notes and numbers, everything else is copied");
}

struct Cursor {
  std::string_view text;
  size_t pos = 0;

  std::string_view rest() const { return text.substr(pos); }
  bool at_end() const { return pos == text.size(); }
  bool take(std::string_view piece) {
    if (rest().substr(0, piece.size()) != piece) {
      return false;
    }
    pos += piece.size();
    return true;
  }
  // Decimal digits, at least `min` of them; -1 when there are fewer.
  long long take_number(size_t min) {
    size_t start = pos;
    long long value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 12) {
      value = value * 10 + (text[pos] - '0');
      ++pos;
    }
    if (pos - start < min) {
      pos = start;
      return -1;
    }
    return value;
  }
};

// "song.upi    (" and the zero-filled line number; -1 when it is not there.
long long take_header_start(Cursor& cursor) {
  std::string name(kBaseName);
  name.append(12 - name.size(), ' ');
  const size_t start = cursor.pos;
  if (!cursor.take(name) || !cursor.take("(")) {
    cursor.pos = start;
    return -1;
  }
  long long line = cursor.take_number(5);
  if (line < 0 || !cursor.take(")  ")) {
    cursor.pos = start;
    return -1;
  }
  return line;
}

std::vector<long long> take_warnings(Cursor& cursor) {
  std::vector<long long> lines;
  for (;;) {
    const size_t start = cursor.pos;
    long long line = take_header_start(cursor);
    if (line < 0 || !cursor.take("Warning : ") || !cursor.take(tool_text::k101) ||
        !cursor.take("\n")) {
      cursor.pos = start;
      return lines;
    }
    lines.push_back(line);
  }
}

void take_error_header(Cursor& cursor, long long line, int code) {
  const ErrorForm* form = error_form(code);
  require(form != nullptr, "an error report has a code of the table");
  require(take_header_start(cursor) == line, "the error header names the failing line");
  require(cursor.take("Error " + std::to_string(code) + "\n ") && cursor.take(*form->text),
          "the error header has its code and message");
  if (code == 204) {
    long long whole = cursor.take_number(1);
    require(whole >= 0 && whole <= 255 && cursor.take(")"), "204 names the whole-note count");
  }
  require(cursor.take("\n\n"), "the error header ends in an empty line");
}

// Echo and pointer of a brace error: the echo is the line up to a point and
// the rest is the line from there. Returns where the line was cut, or -1.
long long try_line_cut(Cursor& cursor, std::string_view line, Pointers pointers) {
  const std::string_view text = cursor.rest();
  for (size_t cut = 0; cut <= line.size(); ++cut) {
    if (cut > 0 && (cut > text.size() || text[cut - 1] != line[cut - 1])) {
      break;
    }
    for (std::string_view pointer : {kRightPointer, kLeftPointer}) {
      if ((pointer == kRightPointer && pointers == LEFT_ONLY) ||
          (pointer == kLeftPointer && pointers == RIGHT_ONLY)) {
        continue;
      }
      std::string expected(pointer);
      expected.append(line.substr(cut));
      expected.push_back('\n');
      if (text.substr(cut, expected.size()) == expected) {
        cursor.pos += cut + expected.size();
        return static_cast<long long>(cut);
      }
    }
  }
  return -1;
}

size_t take_line_cut(Cursor& cursor, std::string_view line, Pointers pointers) {
  long long cut = try_line_cut(cursor, line, pointers);
  require(cut >= 0, "the echo and the rest of a brace error make up the failing line");
  return static_cast<size_t>(cut);
}

// The code of the error header at the cursor, without taking it; -1 if none.
long long peek_error_code(const Cursor& cursor) {
  Cursor look = cursor;
  if (take_header_start(look) < 0 || !look.take("Error ")) {
    return -1;
  }
  return look.take_number(1);
}

// Echo and pointer of a C or l command error: the echo is the converted text
// before the command, the rest is the line from the command on. The report
// is the last thing written. Returns where the command starts.
size_t take_command_cut(Cursor& cursor, std::string_view line) {
  const std::string_view text = cursor.rest();
  for (size_t start = 0; start < line.size(); ++start) {
    if (line[start] != 'C' && line[start] != 'l') {
      continue;
    }
    std::string tail(kRightPointer);
    tail.append(line.substr(start));
    tail.push_back('\n');
    if (text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail) {
      cursor.pos = cursor.text.size();
      return start;
    }
  }
  require(false, "a command error points at a C or l of the failing line");
  return 0;
}

std::string join(const std::vector<std::string_view>& lines, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    text.append(lines[i]);
  }
  return text;
}

void check_success(const Conversion& run, std::string_view text,
                   const std::vector<std::string_view>& lines) {
  require(count_of(run.intermediate, "\r\n") == count_of(text, "\n"),
          "every line feed read is written as CR LF");
  require(count_of(run.intermediate, "\r") == count_of(run.intermediate, "\n") &&
              count_of(run.intermediate, "\n") == count_of(run.intermediate, "\r\n"),
          "no other CR or LF is written");
  const std::vector<std::string_view> written = split_lines(run.intermediate, "\r\n");
  require(written.size() == lines.size(), "as many lines are written as were read");
  Lexer lexer;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view read = lines[i];
    std::string_view out = written[i];
    const bool read_ends = read.ends_with('\n');
    require(read_ends == out.ends_with("\r\n"), "a line keeps its line break or its lack of one");
    read.remove_suffix(read_ends ? 1 : 0);
    out.remove_suffix(read_ends ? 2 : 0);
    check_line(lexer, read, out);
  }
}

void check_failure(const Conversion& run, Cursor& cursor,
                   const std::vector<std::string_view>& lines) {
  // The failing line is the one after the lines written.
  const size_t failing = count_of(run.intermediate, "\r\n") + 1;
  require(failing <= lines.size(), "the failing line was read");
  const std::string_view line = lines[failing - 1];
  const std::string before = join(lines, failing - 1);

  const Conversion prefix = convert(before);
  require(prefix.result == 0 || prefix.result == 101, "the lines before the failing one convert");
  require(prefix.intermediate == run.intermediate,
          "the intermediate text is exactly the converted lines before the failing one");
  require(run.diagnostics.starts_with(prefix.diagnostics),
          "the diagnostics of the earlier lines come first, unchanged");
  check_success(prefix, before, split_lines(before, "\n"));

  const ErrorForm* form = error_form(run.result);
  if (run.result == 201 && peek_error_code(cursor) == 200) {
    // 200 first, then 201 for the same line, cut one byte further on.
    take_error_header(cursor, static_cast<long long>(failing), 200);
    const size_t cut = take_line_cut(cursor, line, RIGHT_ONLY);
    require(cut == line.size() || !is_body_byte(line[cut]), "200 points at a byte not in a body");
    take_error_header(cursor, static_cast<long long>(failing), 201);
    const size_t second = take_line_cut(cursor, line, RIGHT_ONLY);
    require(second == (cut < line.size() ? cut + 1 : cut), "201 echoes through the stray byte");
    return;
  }
  take_error_header(cursor, static_cast<long long>(failing), run.result);
  if (run.result == 203 || run.result == 211) {
    // Raised by the brace suffix, or by a C or l command, whose echo is the
    // converted text before it.
    const std::string_view report = cursor.rest();
    if (try_line_cut(cursor, line, RIGHT_ONLY) >= 0) {
      return;
    }
    const size_t command = take_command_cut(cursor, line);
    const std::string echo(
        report.substr(0, report.size() - kRightPointer.size() - (line.size() - command) - 1));
    const Conversion upto = convert(before + std::string(line.substr(0, command)));
    require(upto.result == 0 || upto.result == 101, "the text before the command converts");
    require(upto.intermediate == run.intermediate + echo,
            "a command error echoes the text converted before the command");
    return;
  }
  const size_t cut = take_line_cut(cursor, line, form->pointers);
  if (run.result == 200) {
    require(cut == line.size() || !is_body_byte(line[cut]), "200 points at a byte not in a body");
  }
  if (run.result == 201) {
    require(cut > 0 && line[cut - 1] == '}', "201 alone echoes through the closing brace");
  }
}

// What an observed conversion tells, as comparable text: one entry per
// diagnostic or expansion, with its line first.
class Recorder final : public vodiv::ConversionObserver {
 public:
  explicit Recorder(bool resumes) : resumes_(resumes) {}

  void diagnostic(const vodiv::DiagnosticRecord& record, std::string_view) override {
    if (record.code != ResultCode::WARNING && first_error_line == 0) {
      first_error_line = record.line_number;
      first_error_begin = record.begin;
    }
    told.push_back({record.line_number, "d" + std::to_string(vodiv::code_number(record.code)) +
                                            " " + std::to_string(record.column) + " " +
                                            std::to_string(record.end_column)});
    if (vodiv::is_failure(record.code)) {
      failures.emplace_back(record.line_number, record.begin);
    }
  }
  void expansion(const vodiv::ExpansionRecord& record) override {
    told.push_back({record.line_number,
                    "e" + std::to_string(record.column) + " " + std::string(record.expansion)});
    expansions.emplace_back(record.line_number, record.column, record.end_column);
  }
  bool resumes_after_error() override { return resumes_; }

  std::vector<std::pair<uint64_t, std::string>> told;
  std::vector<std::pair<uint64_t, size_t>> failures;             // line, begin
  std::vector<std::tuple<uint64_t, size_t, size_t>> expansions;  // line, '{', past the suffix
  uint64_t first_error_line = 0;
  size_t first_error_begin = 0;

 private:
  bool resumes_;
};

Recorder observe(std::string_view text, bool resumes) {
  vodiv::StringSource in(text);
  vodiv::DiscardSink out;
  vodiv::TextReader reader = vodiv::make_text_reader(in);
  vodiv::TextWriter writer = vodiv::make_text_writer(out);
  Recorder recorder(resumes);
  vodiv::preprocess_file(reader, writer, kBaseName, vodiv::Console{}, &recorder);
  return recorder;
}

void check_recovery(std::string_view text, const std::vector<std::string_view>& lines) {
  const Recorder stopping = observe(text, false);
  const Recorder going_on = observe(text, true);
  require(going_on.told.size() >= stopping.told.size() &&
              std::equal(stopping.told.begin(), stopping.told.end(), going_on.told.begin()),
          "going on past errors tells first what stopping tells");
  if (stopping.first_error_line == 0) {
    require(going_on.told == stopping.told, "without an error both tell the same");
    return;
  }
  const uint64_t failing = stopping.first_error_line;
  const std::string_view line = lines[failing - 1];
  const std::string cut =
      join(lines, failing - 1) + std::string(line.substr(0, stopping.first_error_begin)) +
      (line.ends_with('\n') ? "\n" : "") + std::string(text.substr(join(lines, failing).size()));
  const Recorder ended_there = observe(cut, true);
  const auto told_of = [](const Recorder& recorder, uint64_t from, uint64_t to) {
    std::vector<std::pair<uint64_t, std::string>> some;
    for (const auto& entry : recorder.told) {
      if (entry.first >= from && entry.first <= to) {
        some.push_back(entry);
      }
    }
    return some;
  };
  require(told_of(going_on, failing, failing) == told_of(stopping, failing, failing),
          "nothing more is told of the failing line");
  require(
      told_of(going_on, failing + 1, UINT64_MAX) == told_of(ended_there, failing + 1, UINT64_MAX),
      "after a failing line the conversion goes on as if that line ended at its error");
}

// The state a conversion that goes on past errors carries out of the text.
vodiv::CarriedState carried_out_of(std::string_view text) {
  vodiv::StringSource in(text);
  vodiv::TextReader reader = vodiv::make_text_reader(in);
  Recorder recorder(true);
  vodiv::Scanner scanner = vodiv::make_scanner(vodiv::Console{}, kBaseName, &recorder);
  vodiv::ByteBuffer block;
  std::string_view lines;
  while (vodiv::read_text_lines(reader, lines) == vodiv::ReadStatus::LINES) {
    vodiv::scan_text_lines(scanner, lines, block);
    block.clear();
  }
  return scanner.carried;
}

void check_state_walk(std::string_view text) {
  std::string padded(text);
  padded.append(vodiv::kTextPadding, '\0');
  vodiv::WalkedState walked;
  vodiv::walk_states(std::string_view(padded).substr(0, text.size()), walked);
  require(walked.carried == carried_out_of(text),
          "the walk of the settings carries what the conversion carries");
}

// The constructs the lexical reading shows whole are those the conversion
// expanded, read as far: both take them from the walker's readings.
void check_lexical_spans(std::string_view text) {
  const Recorder going_on = observe(text, true);
  const vodiv::FailsAt fails_at = [&](uint64_t line_number, size_t column) {
    return std::find(going_on.failures.begin(), going_on.failures.end(),
                     std::pair<uint64_t, size_t>(line_number, column)) != going_on.failures.end();
  };
  std::vector<std::tuple<uint64_t, size_t, size_t>> shown;
  const vodiv::SpannedLineSink sink = [&](const vodiv::SpannedLine& line) {
    for (const vodiv::LexicalSpan& span : line.spans) {
      if (span.kind == vodiv::SpanKind::CONSTRUCT && !fails_at(line.line_number, span.start)) {
        shown.emplace_back(line.line_number, span.start, span.end);
      }
    }
  };
  vodiv::StringSource in(text);
  vodiv::TextReader reader = vodiv::make_text_reader(in);
  vodiv::LexicalState state;
  std::string_view lines;
  while (vodiv::read_text_lines(reader, lines) == vodiv::ReadStatus::LINES) {
    vodiv::read_lexical_spans(lines, state, sink, fails_at);
  }
  require(shown == going_on.expansions,
          "the lexical reading shows a construct where the conversion expanded one, as far");
}

// Every '<' of the page opens markup the page wrote: a tag, an end tag or
// the doctype.
bool only_markup_opens(std::string_view page) {
  for (size_t pos = page.find('<'); pos != std::string_view::npos; pos = page.find('<', pos + 1)) {
    const char next = pos + 1 < page.size() ? page[pos + 1] : '\0';
    if (!((next >= 'a' && next <= 'z') || next == '/' || next == '!')) {
      return false;
    }
  }
  return true;
}

bool has_control_bytes(std::string_view page) {
  return std::any_of(page.begin(), page.end(), [](char c) {
    const auto code = static_cast<unsigned char>(c);
    return (code < 0x20 && c != '\n' && c != '\t') || code == 0x7F;
  });
}

void check_page(std::string_view raw) {
  vodiv::ViewSource source(raw);
  const vodiv::PageSong song = vodiv::read_page_source(std::string(kBaseName), source, 0);
  std::string page;
  vodiv::append_song_section(page, song, 1, vodiv::MessageLanguage::JAPANESE);
  size_t placed = 0;
  for (const vodiv::DiagnosticRecord& record : song.diagnostics) {
    placed += record.line_number == 0 ? 0 : 1;
  }
  require(count_of(page, "<div class=\"line\"") == song.line_starts.size(),
          "the page shows every line");
  require(count_of(page, "<div class=\"diagnostic ") == placed,
          "the page shows every diagnostic under a line");
  require(count_of(page, "<section class=\"card ") == song.kinds.size() &&
              count_of(page, "<svg ") == song.kinds.size() &&
              count_of(page, "<a class=\"m ") == song.constructs.size(),
          "the page marks every construct, with a card and a picture for every kind of them");
  require(only_markup_opens(page) && !has_control_bytes(page) && vodiv::to_valid_utf8(page) == page,
          "nothing of the song becomes markup, and the page is clean UTF-8");
}

void check(std::string_view raw) {
  const Conversion run = convert(raw);
  require(convert(raw) == run, "the same bytes convert the same way twice");
  const std::string text = text_read(raw);
  require(convert(text) == run, "text-mode reading drops CR and stops at Ctrl-Z, nothing else");
  const std::vector<std::string_view> lines = split_lines(text, "\n");

  // Memory streams neither fail to read nor to write and no allocation fails
  // here, so 103, 105 and 107 would be faults as much as a code off the table.
  const bool ok = run.result == 0 || run.result == 101;
  require(ok || error_form(run.result) != nullptr, "the result is 0, 101 or a source error code");

  Cursor cursor{run.diagnostics};
  const std::vector<long long> warnings = take_warnings(cursor);
  require((run.result == 101) == (ok && !warnings.empty()),
          "the result is 101 exactly when warnings were written and no error");
  for (size_t i = 0; i < warnings.size(); ++i) {
    require(warnings[i] >= 1 && static_cast<size_t>(warnings[i]) <= lines.size() &&
                (i == 0 || warnings[i] >= warnings[i - 1]),
            "warnings name lines read, in order");
  }
  if (ok) {
    require(cursor.at_end(), "a conversion without error writes only warnings");
    check_success(run, text, lines);
  } else {
    check_failure(run, cursor, lines);
    require(cursor.at_end(), "nothing follows the error report");
    for (long long line : warnings) {
      require(static_cast<size_t>(line) <= count_of(run.intermediate, "\r\n") + 1,
              "no warning comes from a line after the failing one");
    }
  }

  check_recovery(text, lines);
  check_state_walk(text);
  check_lexical_spans(text);
  check_page(raw);

  for (std::string_view line : lines) {
    check_quiet_path(line, vodiv::BEND_SEMITONE);
    check_quiet_path(line, vodiv::BEND_PERIOD);
  }

  // Tiny read and write blocks put block boundaries everywhere: nothing may
  // change.
  const size_t read_size = raw.empty() ? 1 : 1 + static_cast<unsigned char>(raw[0]) % 13;
  const size_t block_size = 1 + raw.size() % 17;
  require(convert(raw, read_size, block_size) == run,
          "read and write block boundaries change nothing");
  const vodiv::ParallelPlan plan{1 + raw.size() % 29, 2, 3};
  require(convert_in_parallel(raw, plan) == run, "the conversion by chunks gives the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
