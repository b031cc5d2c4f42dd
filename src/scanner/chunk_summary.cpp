#include "scanner/chunk_summary.h"

#include "brace/brace.h"
#include "host/text_file.h"
#include "mml/count_notation.h"
#include "mml/notes.h"
#include "scanner/lexing.h"
#include "scanner/stop_search.h"

namespace vodiv {

namespace {

// A C command. Only a file's first C with a number is taken, and whether
// that is this one depends on the chunks before: so the chunk's first one is
// recorded, valid or not, and every later one is ordinary text.
void read_whole_note_command(std::string_view text, size_t& pos, ChunkSummary& summary) {
  const size_t at = pos + 1;
  ++pos;
  if (summary.whole_note_command != WholeNoteCommand::NONE) {
    return;
  }
  if (at < text.size() && text[at] == '$') {
    const int value = read_hex_pair(text, at + 1);
    summary.whole_note_command = value < 0 ? WholeNoteCommand::INVALID : WholeNoteCommand::VALID;
    summary.whole_note_count = static_cast<uint8_t>(value < 0 ? 0 : value);
    return;
  }
  const DecimalNumber number = read_decimal(text, at);
  if (number.digits == 0) {
    return;  // no number: not the command, and a later C may be
  }
  const bool valid = !number.fourth_digit && number.value <= 255;
  summary.whole_note_command = valid ? WholeNoteCommand::VALID : WholeNoteCommand::INVALID;
  summary.whole_note_count = static_cast<uint8_t>(valid ? number.value : 0);
}

// An l command as the conversion reads it; false when it cannot be read.
bool read_length_command(std::string_view text, size_t& pos, ChunkSummary& summary) {
  size_t at = pos + 1;
  LengthCommand length;
  length.sharp = at < text.size() && text[at] == '#';
  at += length.sharp ? 1 : 0;
  if (at < text.size() && text[at] == '$') {
    const int hex = read_hex_pair(text, at + 1);
    if (hex < 0) {
      return false;
    }
    length.number = static_cast<int16_t>(hex);
    at += 3;
  } else {
    const DecimalNumber number = read_decimal(text, at);
    if (number.digits == 0 && !length.sharp) {
      pos = at;  // a bare l sets nothing
      return true;
    }
    if (number.fourth_digit) {
      return false;
    }
    length.number = static_cast<int16_t>(number.value);
    at += number.digits;
  }
  length.dots = count_dots(text, at);
  at += length.dots;
  length.after_whole_note_command = summary.whole_note_command == WholeNoteCommand::VALID;
  summary.has_length_command = true;
  summary.length = length;
  pos = at;
  return true;
}

void read_key_signature(std::string_view text, size_t& pos, ChunkSummary& summary) {
  const char sign = text[pos + 1];
  const int8_t value = sign == '+' ? 1 : sign == '-' ? -1 : 0;
  size_t at = pos + 2;
  while (at < text.size() && text[at] != '}' && text[at] != '\n') {
    if (has_class(text[at], NOTE_LETTER)) {
      const auto entry = static_cast<size_t>(text[at] - 'a');
      summary.key_set[entry] = true;
      summary.key.entries[entry] = value;
    }
    ++at;
  }
  pos = at < text.size() && text[at] == '}' ? at + 1 : at;
}

// One `{` in part MML; false when what follows cannot be read.
bool read_brace(std::string_view text, size_t& pos, ChunkSummary& summary) {
  const size_t next = pos + 1;
  const char after = next < text.size() ? text[next] : '\n';
  if (after == '+' || after == '-' || after == '=') {
    read_key_signature(text, pos, summary);
    return true;
  }
  if (has_class(after, NOTE_LETTER | OCTAVE_MARK)) {
    const size_t end = brace_construct_end(text, pos);
    if (end == std::string_view::npos) {
      return false;
    }
    pos = end;
    return true;
  }
  pos = after == '\n' ? next : next + 1;
  return true;
}

}  // namespace

ChunkSummary summarize_chunk(std::string_view lines, bool starts_in_string) {
  ChunkSummary summary;
  summary.starts_in_string = starts_in_string;
  ScanState state = starts_in_string ? IN_STRING : LINE_TOP;
  // Whether a C is taken depends on the chunks before; reading it does not,
  // so C is looked at everywhere in part MML.
  constexpr uint8_t kInPart = STOP_ANYWHERE | STOP_IN_PART | STOP_WHOLE_NOTE;
  size_t line_start = 0;
  while (line_start < lines.size()) {
    ++summary.lines;
    const std::string_view text = lines.substr(line_start);
    size_t pos = 0;
    if (state == IN_STRING) {
      continue_string(state, text, pos, 0);
    } else {
      state = LINE_TOP;
    }
    bool line_ended = false;
    while (!line_ended) {
      if (state != IN_STRING) {
        pos = find_padded_stop(text.data(), pos, text.size(),
                               state == IN_PART ? kInPart : static_cast<uint8_t>(STOP_ANYWHERE));
      }
      if (pos == text.size()) {
        line_start = lines.size();
        break;
      }
      bool readable = true;
      switch (text[pos]) {
        case '\n':
          line_start += pos + 1;
          line_ended = true;
          break;
        case '\'': {
          const bool header = pos + 1 < text.size() && has_class(text[pos + 1], PART_LETTER);
          BendMode mode = BEND_SEMITONE;
          take_apostrophe(state, mode, text, pos);
          if (header) {
            summary.sets_bend_mode = true;
            summary.bend_mode = mode;
          }
          break;
        }
        case ';':
          take_comment(text, pos);
          break;
        case 'C':
          read_whole_note_command(text, pos, summary);
          break;
        case 'l':
          readable = read_length_command(text, pos, summary);
          break;
        default:
          readable = read_brace(text, pos, summary);
          break;
      }
      if (!readable) {
        summary.stops = true;
        return summary;
      }
    }
  }
  summary.ends_in_string = state == IN_STRING;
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
