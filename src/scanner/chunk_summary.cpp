#include "scanner/chunk_summary.h"

#include "scanner/count_commands.h"
#include "scanner/line_walker.h"

namespace vodiv {

namespace {

// The light pass as a visitor of the line walker: it notes what the
// commands set and converts nothing. Without the settings, which depend on
// the chunks before, commands are judged by their bytes; constructs set
// nothing that carries, so they are skipped unread.
class LightPass {
 public:
  LightPass(ChunkSummary& summary, bool exact) : summary_(summary), exact_(exact) {}

  // Most chunks are read without stopping at constructs: a C inside one is
  // rare, and is then told apart by reading the chunk again, exactly.
  bool passes_constructs() const { return !exact_; }
  bool in_doubt() const { return doubt_; }

  // Whether a C is taken depends on the chunks before; reading it does not,
  // so C is looked at in part MML until the chunk's first is recorded.
  bool takes_whole_note() const { return summary_.whole_note_command == WholeNoteCommand::NONE; }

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
  Step whole_note(LineText& line, const CommandEvent& event) {
    if (summary_.whole_note_command == WholeNoteCommand::NONE &&
        event.verdict != Verdict::PASSED_OVER) {
      if (!exact_ && may_be_in_hex_pair(line.text, event.start)) {
        doubt_ = true;
        return Step::END;
      }
      const bool valid = event.verdict == Verdict::TAKEN;
      summary_.whole_note_command = valid ? WholeNoteCommand::VALID : WholeNoteCommand::INVALID;
      summary_.whole_note_count = static_cast<uint8_t>(valid ? event.read.value : 0);
    }
    return Step::PAST_LETTER;
  }

  // Only the chunk's last l carries over, so only the last is read, at the
  // end; when that one is no length the chunk is read again exactly. An l
  // that fails before it ends the conversion, so what follows it says
  // nothing that is used.
  bool defers_length(LineText& line, size_t pos) {
    if (!exact_) {
      last_length_ = DeferredLength{line.text.data(), pos,
                                    summary_.whole_note_command == WholeNoteCommand::VALID};
    }
    return !exact_;
  }

  // The deferred l, read in the text from its line's start to the chunk's
  // end; false when it is not taken, and the chunk must be read exactly.
  bool take_last_length(std::string_view lines) {
    if (last_length_.line == nullptr) {
      return true;
    }
    const std::string_view text(
        last_length_.line, static_cast<size_t>(lines.data() + lines.size() - last_length_.line));
    const CommandEvent event = read_length_command(text, last_length_.pos, nullptr);
    if (event.verdict != Verdict::TAKEN) {
      return false;
    }
    summary_.length = LengthCommand{event.read, last_length_.after_whole_note_command};
    summary_.has_length_command = true;
    return true;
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

 private:
  // What cannot be read ends the conversion; the rest of the line says
  // nothing more, but the lines after it are still counted.
  Step stop() {
    summary_.stops = true;
    return Step::LEAVE_LINE;
  }

  // A C after "$" or "$h" may be a digit of a construct's length.
  static bool may_be_in_hex_pair(std::string_view text, size_t pos) {
    return (pos >= 1 && text[pos - 1] == '$') || (pos >= 2 && text[pos - 2] == '$');
  }

  // The last l seen by a pass that is not exact.
  struct DeferredLength {
    const char* line = nullptr;  // its line's first byte
    size_t pos = 0;
    bool after_whole_note_command = false;
  };

  ChunkSummary& summary_;
  bool exact_;
  DeferredLength last_length_;
  bool doubt_ = false;
};

ChunkSummary summarize(std::string_view lines, bool starts_in_string, bool exact, bool& doubt) {
  ChunkSummary summary;
  summary.starts_in_string = starts_in_string;
  bool in_string = starts_in_string;
  LightPass pass(summary, exact);
  walk_lines(lines, in_string, pass);
  summary.ends_in_string = in_string;
  doubt = pass.in_doubt() || !pass.take_last_length(lines);
  return summary;
}

}  // namespace

ChunkSummary summarize_chunk(std::string_view lines, bool starts_in_string) {
  bool doubt = false;
  const ChunkSummary summary = summarize(lines, starts_in_string, false, doubt);
  return doubt ? summarize(lines, starts_in_string, true, doubt) : summary;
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
