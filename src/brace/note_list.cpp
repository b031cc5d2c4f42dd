#include "brace/note_list.h"

#include <algorithm>

#include "mml/notes.h"

namespace vodiv {

namespace {

// Pitches are 8-bit and wrap.
void add_to_pitch(int8_t& pitch, int amount) {
  pitch = static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint8_t>(pitch) + amount));
}

bool is_octave_mark(char c) {
  return c == '<' || c == '>';
}

// Cuts the token collected so far at a note letter or an octave mark. A run
// of octave marks stays joined to what follows it.
void cut_token(std::string_view line, size_t pos, size_t& token_start, NoteTokenList& tokens) {
  if (pos == token_start || is_octave_mark(line[pos - 1])) {
    return;
  }
  tokens.push_back(line.substr(token_start, pos - token_start));
  token_start = pos;
}

}  // namespace

ResultCode read_brace_notes(std::string_view line, size_t brace_pos,
                            const KeySignature& key_signature, BraceNotes& notes, size_t& body_end,
                            Diagnostics& diagnostics) {
  ResultCode code = ResultCode::OK;
  size_t pos = brace_pos + 1;
  size_t token_start = pos;
  bool closed = false;
  int8_t first_key = 0;
  int8_t second_key = 0;
  for (; pos < line.size(); ++pos) {
    const char c = line[pos];
    if (c >= 'a' && c <= 'g') {
      const int8_t key = key_entry(key_signature, c);
      if (notes.note_count == 0) {
        add_to_pitch(notes.start_pitch, note_pitch(c) + key);
        first_key = key;
      } else if (notes.note_count == 1) {
        add_to_pitch(notes.end_pitch, note_pitch(c) + key);
        second_key = key;
      }
      cut_token(line, pos, token_start, notes.tokens);
      notes.last_note_token = notes.tokens.size();
      ++notes.note_count;
    } else if (c == '+' || c == '-') {
      const int step = c == '+' ? 1 : -1;
      if (notes.note_count == 1) {
        add_to_pitch(notes.start_pitch, step);
      } else if (notes.note_count == 2) {
        add_to_pitch(notes.end_pitch, step);
      }
    } else if (c == '=') {
      if (notes.note_count == 1) {
        add_to_pitch(notes.start_pitch, -first_key);
      } else if (notes.note_count == 2) {
        add_to_pitch(notes.end_pitch, -second_key);
      }
    } else if (is_octave_mark(c)) {
      if (notes.note_count == 1) {
        add_to_pitch(notes.end_pitch, c == '>' ? 12 : -12);
      }
      cut_token(line, pos, token_start, notes.tokens);
    } else if (c == '}') {
      if (pos != token_start) {
        notes.tokens.push_back(line.substr(token_start, pos - token_start));
      }
      closed = true;
      break;
    } else {
      break;
    }
  }
  // pos is on the '}', on the offending byte, or at the end of the text; an
  // unclosed body is reported as a stray byte at the end of the line.
  if (!closed) {
    report_source_error(diagnostics, SourceError{ResultCode::BAD_NOTE_IN_BRACE, line.substr(0, pos),
                                                 PointerForm::RIGHT, line.substr(pos), brace_pos,
                                                 pos, std::min(pos + 1, line.size()), 0});
    code = ResultCode::BAD_NOTE_IN_BRACE;
  }
  notes.continuous = notes.note_count > 2;
  if (notes.note_count < 2) {
    const size_t through = pos < line.size() ? pos + 1 : pos;
    report_source_error(diagnostics, SourceError{ResultCode::TOO_FEW_NOTES, line.substr(0, through),
                                                 PointerForm::RIGHT, line.substr(through),
                                                 brace_pos, through, through, 0});
    code = ResultCode::TOO_FEW_NOTES;
  }
  body_end = pos;
  return code;
}

}  // namespace vodiv
