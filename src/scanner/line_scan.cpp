#include <cstdint>
#include <cstring>

#include "brace/brace.h"
#include "brace/brace_reader.h"
#include "mml/notes.h"
#include "scanner/count_commands.h"
#include "scanner/lexing.h"
#include "scanner/line_walker.h"
#include "scanner/scanner.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vodiv {

namespace {

// Copies bytes that pass unchanged to the output. Reads and writes may run
// up to sixteen bytes past the run, which the padding and the room allow.
inline void copy_run(ByteBuffer& block, const char* from, size_t count) {
  char* at = block.room(count + 16);
#if defined(__SSE2__)
  // Most runs between constructs fit one copy.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at),
                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
  for (size_t done = 16; done < count; done += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + done),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done)));
  }
#else
  std::memcpy(at, from, count);
#endif
  block.commit_to(at + count);
}

// The conversion as a visitor of the line walker: the bytes between the
// constructs are copied in runs, commands among them, and a construct is
// replaced by its expansion. An observed conversion also tells each line's
// start and each l command taken: a walker of its own, so that the
// compiler's conversion pays nothing for it.
template <bool kTellsLines>
class LineConverter {
 public:
  LineConverter(Scanner& scanner, ByteBuffer& block) : scanner_(scanner), block_(block) {
    scanner_.diagnostics.settings = &scanner_.carried.settings;
  }
  ~LineConverter() { scanner_.diagnostics.settings = nullptr; }
  LineConverter(const LineConverter&) = delete;
  LineConverter& operator=(const LineConverter&) = delete;

  ResultCode code() const { return code_; }

  bool takes_whole_note() const { return !scanner_.carried.settings.whole_count_set; }
  const FileSettings& settings() const { return scanner_.carried.settings; }

  bool resumes_after_error() {
    ConversionObserver* observer = scanner_.diagnostics.observer;
    return observer != nullptr && observer->resumes_after_error();
  }

  void line_begins() {
    ++scanner_.diagnostics.line_number;
    line_start_ = block_.size();
    copied_to_ = 0;
    if constexpr (kTellsLines) {
      scanner_.diagnostics.observer->line_begins(
          scanner_.diagnostics.line_number, scanner_.carried.settings, scanner_.carried.in_string);
    }
  }

  void line_ends(std::string_view text, size_t end) {
    copy_run(block_, text.data() + copied_to_, end - copied_to_);
    if (end != text.size()) {
      block_.append("\r\n", 2);
    }
  }

  void part_header(BendMode mode) { scanner_.carried.settings.bend_mode = mode; }

  void key_entry(size_t entry, int8_t value) {
    scanner_.carried.settings.key_signature.entries[entry] = value;
  }

  Step whole_note(LineText& line, const CommandEvent& event) { return take_command(line, event); }

  Step length(LineText& line, const CommandEvent& event) {
    const Step step = take_command(line, event);
    // A bare l is no command: it takes only its letter.
    if constexpr (kTellsLines) {
      if (step == Step::PAST && event.verdict == Verdict::TAKEN && event.end > event.start + 1) {
        scanner_.diagnostics.observer->length_taken(
            line.text.substr(event.start, event.end - event.start));
      }
    }
    return step;
  }

  // The bytes before a construct are copied before it is read, so that
  // its reading stays in registers up to its expansion.
  void construct_begins(LineText& line, size_t brace_pos) {
    copy_run(block_, line.text.data() + copied_to_, brace_pos - copied_to_);
  }

  template <class Reading>
  Step construct(LineText& line, const Reading& reading) {
    const size_t brace_pos = reading.brace_pos;
    size_t pos = brace_pos;
    OutputLine output_line{block_, line_start_};
    const size_t before = block_.size();
    scanner_.diagnostics.line = line.text;
    const ResultCode code = expand_brace<SourceEnd::PADDED>(
        reading, line, pos,
        BraceTarget{output_line, scanner_.carried.settings, scanner_.diagnostics});
    if (is_failure(code)) {
      return fail_line(code, output_line);
    }
    copied_to_ = pos;
    if (scanner_.diagnostics.observer != nullptr) {
      tell_expansion(line, brace_pos, pos, before);
    }
    return Step::PAST;
  }

 private:
  // A command's bytes pass unchanged, in the runs; one that fails echoes
  // the line converted up to it.
  Step take_command(LineText& line, const CommandEvent& event) {
    if (!reports(event)) {
      if (event.verdict == Verdict::TAKEN) {
        apply_command(event, scanner_.carried.settings);
      }
      return Step::PAST;
    }
    if (event.verdict == Verdict::FAILS) {
      copy_run(block_, line.text.data() + copied_to_, event.start - copied_to_);
      copied_to_ = event.start;
    }
    OutputLine output_line{block_, line_start_};
    scanner_.diagnostics.line = line.text;
    const ResultCode code = convert_command(scanner_, line, event, output_line);
    return is_failure(code) ? fail_line(code, output_line) : Step::PAST;
  }

  // An error ends the walk, with the failing line taken off the block.
  Step fail_line(ResultCode code, OutputLine& output_line) {
    output_line.discard();
    code_ = code;
    if (!is_failure(scanner_.first_error)) {
      scanner_.first_error = code;
    }
    return Step::END;
  }

  void tell_expansion(LineText& line, size_t brace_pos, size_t end_pos, size_t before) {
    Diagnostics& diagnostics = scanner_.diagnostics;
    diagnostics.observer->expansion(ExpansionRecord{diagnostics.line_number, line.line(brace_pos),
                                                    brace_pos, end_pos, block_.view(before),
                                                    &scanner_.carried.settings});
  }

  Scanner& scanner_;
  ByteBuffer& block_;
  size_t line_start_ = 0;  // where the line's output begins in the block
  size_t copied_to_ = 0;   // the bytes of the line copied or taken so far
  ResultCode code_ = ResultCode::OK;
};

template <class Converter>
ResultCode scan_with(Converter&& converter, Scanner& scanner, std::string_view lines) {
  if (!walk_lines(lines, scanner.carried.in_string, converter)) {
    return converter.code();
  }
  return scan_result(scanner);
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

ResultCode scan_text_lines(Scanner& scanner, std::string_view lines, ByteBuffer& block) {
  if (scanner.diagnostics.observer != nullptr) {
    return scan_with(LineConverter<true>(scanner, block), scanner, lines);
  }
  return scan_with(LineConverter<false>(scanner, block), scanner, lines);
}

}  // namespace vodiv
