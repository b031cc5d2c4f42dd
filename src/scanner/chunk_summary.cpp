#include "scanner/chunk_summary.h"

#include "scanner/count_commands.h"
#include "scanner/line_walker.h"

namespace vodiv {

namespace {

// The light pass as a visitor of the line walker: it notes what the
// commands set and converts nothing. Without the settings, which depend on
// the chunks before, commands and constructs are judged by their bytes.
class LightPass {
 public:
  explicit LightPass(ChunkSummary& summary) : summary_(summary) {}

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
  // valid or not, and to this pass every C is its letter alone.
  Step whole_note(LineText&, const CommandEvent& event) {
    if (summary_.whole_note_command == WholeNoteCommand::NONE &&
        event.verdict != Verdict::PASSED_OVER) {
      const bool valid = event.verdict == Verdict::TAKEN;
      summary_.whole_note_command = valid ? WholeNoteCommand::VALID : WholeNoteCommand::INVALID;
      summary_.whole_note_count = static_cast<uint8_t>(valid ? event.read.value : 0);
    }
    return Step::PAST_LETTER;
  }

  Step length(LineText&, const CommandEvent& event) {
    if (event.verdict == Verdict::FAILS) {
      return stop();
    }
    if (event.verdict == Verdict::TAKEN) {
      summary_.length =
          LengthCommand{event.read, summary_.whole_note_command == WholeNoteCommand::VALID};
      summary_.has_length_command = true;
    }
    return Step::PAST;
  }

  template <class Reading>
  Step construct(LineText&, const Reading& reading) {
    return reading.verdict() == Verdict::FAILS ? stop() : Step::PAST;
  }

 private:
  // What cannot be read ends the conversion; the rest of the line says
  // nothing more, but the lines after it are still counted.
  Step stop() {
    summary_.stops = true;
    return Step::LEAVE_LINE;
  }

  ChunkSummary& summary_;
};

}  // namespace

ChunkSummary summarize_chunk(std::string_view lines, bool starts_in_string) {
  ChunkSummary summary;
  summary.starts_in_string = starts_in_string;
  bool in_string = starts_in_string;
  LightPass pass(summary);
  walk_lines(lines, in_string, pass);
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
    // The l is judged again now that the whole-note count is known.
    const LengthCommand& length = summary.length;
    const uint8_t whole =
        length.after_whole_note_command ? settings.whole_note_count : whole_before;
    const CommandVerdict judged = judge_length(length.number, &whole);
    if (judged.verdict == Verdict::FAILS) {
      return false;
    }
    settings.default_note_count = static_cast<uint8_t>(judged.clocks.value);
  }
  state.in_string = summary.ends_in_string;
  return !summary.stops;
}

}  // namespace vodiv
