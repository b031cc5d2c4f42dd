#include "scanner/chunk_summary.h"

#include "brace/brace.h"
#include "mml/count_notation.h"
#include "scanner/count_commands.h"
#include "scanner/lexing.h"
#include "scanner/line_walker.h"

namespace vodiv {

namespace {

// The light pass as a visitor of the line walker: it notes what the
// commands set and converts nothing.
class ChunkReader {
 public:
  explicit ChunkReader(ChunkSummary& summary) : summary_(summary) {}

  // Whether a C is taken depends on the chunks before; reading it does not,
  // so C is looked at everywhere in part MML.
  bool takes_whole_note() const { return true; }

  void line_begins() { ++summary_.lines; }

  void line_ends(std::string_view, size_t) {}

  void part_header(BendMode mode) {
    summary_.sets_bend_mode = true;
    summary_.bend_mode = mode;
  }

  void key_entry(size_t entry, int8_t value) {
    summary_.key_set[entry] = true;
    summary_.key.entries[entry] = value;
  }

  // Only a file's first C with a number is taken, and whether that is this
  // one depends on the chunks before: so the chunk's first one is recorded,
  // valid or not, and every later one is ordinary text.
  bool whole_note(LineText& line, size_t& pos) {
    if (summary_.whole_note_command == WholeNoteCommand::NONE) {
      const CommandNumber number = read_whole_note_number(line.text, pos);
      if (number.taken) {
        const bool valid = !number.bad_hex && !number.fourth_digit && number.value <= 255;
        summary_.whole_note_command = valid ? WholeNoteCommand::VALID : WholeNoteCommand::INVALID;
        summary_.whole_note_count = static_cast<uint8_t>(valid ? number.value : 0);
      }
    }
    ++pos;
    return true;
  }

  bool length(LineText& line, size_t& pos) {
    const CommandNumber number = read_length_number(line.text, pos);
    if (number.bad_hex || number.fourth_digit) {
      return stop_at(line, pos);
    }
    if (number.taken) {
      LengthCommand& length = summary_.length;
      length.number = number.value;
      length.sharp = number.sharp;
      length.dots = number.dots;
      length.after_whole_note_command = summary_.whole_note_command == WholeNoteCommand::VALID;
      summary_.has_length_command = true;
    }
    pos = number.end;
    return true;
  }

  bool construct(LineText& line, size_t& pos) {
    const size_t end = brace_construct_end(line.text, pos);
    if (end == std::string_view::npos) {
      return stop_at(line, pos);
    }
    pos = end;
    return true;
  }

 private:
  // What cannot be read ends the conversion; the rest of the line says
  // nothing more, but the lines after it are still counted.
  bool stop_at(LineText& line, size_t& pos) {
    summary_.stops = true;
    pos = find_in_line(line.text, pos, '\n');
    return true;
  }

  ChunkSummary& summary_;
};

}  // namespace

ChunkSummary summarize_chunk(std::string_view lines, bool starts_in_string) {
  ChunkSummary summary;
  summary.starts_in_string = starts_in_string;
  bool in_string = starts_in_string;
  ChunkReader reader(summary);
  walk_lines(lines, in_string, reader);
  summary.ends_in_string = in_string;
  return summary;
}

bool carry_over(const ChunkSummary& summary, CarriedState& state) {
  FileSettings& settings = state.settings;
  if (summary.sets_bend_mode) {
    settings.bend_mode = summary.bend_mode;
  }
  for (size_t entry = 0; entry < 7; ++entry) {
    if (summary.key_set[entry]) {
      settings.key_signature.entries[entry] = summary.key.entries[entry];
    }
  }
  const uint8_t whole_before = settings.whole_note_count;
  if (summary.whole_note_command != WholeNoteCommand::NONE && !settings.whole_count_set) {
    if (summary.whole_note_command == WholeNoteCommand::INVALID) {
      return false;
    }
    settings.whole_count_set = true;
    settings.whole_note_count = summary.whole_note_count;
  }
  if (summary.has_length_command) {
    const LengthCommand& length = summary.length;
    const uint8_t whole =
        length.after_whole_note_command ? settings.whole_note_count : whole_before;
    const Clocks clocks = length_to_clocks(length.number, !length.sharp, whole, length.dots);
    if (clocks.value > 255) {
      return false;
    }
    settings.default_note_count = static_cast<uint8_t>(clocks.value);
  }
  state.in_string = summary.ends_in_string;
  return !summary.stops;
}

}  // namespace vodiv
