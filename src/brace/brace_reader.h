#pragma once

#include <cstddef>
#include <string_view>

#include "brace/brace.h"
#include "brace/brace_output.h"
#include "mml/count_notation.h"
#include "mml/notes.h"

namespace vodiv {

// A fault found in a construct, with the cut of the line its report makes:
// the echo runs up to `cut`, the rest from it, and the report points there.
struct BraceFault {
  ResultCode code;
  size_t cut;
  size_t end;  // just past what was read; the report keeps it within the line
  PointerForm form;
  int whole_note_count;  // named by the text of 204
};

// Where the suffix's fields stand, for a reader that wants them.
struct SuffixSpans {
  FieldSpan length;       // after the '}', through the dots
  FieldSpan number;       // the length's number: after a '#', before the dots
  size_t commas = 0;      // the fields opened by a comma: delay, then speed
  FieldSpan fields[2]{};  // each from after its comma up to its last digit

  void length_read(size_t start, size_t number_start, size_t number_end, size_t end) {
    length = FieldSpan{start, end};
    number = FieldSpan{number_start, number_end};
  }
  void field_read(size_t comma_pos, size_t end) {
    fields[commas++] = FieldSpan{comma_pos + 1, end};
  }
};

// The same for a reader that does not: it keeps nothing.
struct NoSuffixSpans {
  void length_read(size_t, size_t, size_t, size_t) {}
  void field_read(size_t, size_t) {}
};

// Everything one reading of a construct found, with nothing reported yet.
// Positions are offsets in the text read, from the line's first byte.
template <class Tokens, class Fields = NoSuffixSpans>
struct BasicBraceReading {
  size_t brace_pos = 0;
  size_t body_end = 0;            // the '}', or the byte the body could not be read past
  size_t end_pos = 0;             // the first byte after the suffix, as far as it was read
  BasicBraceNotes<Tokens> notes;  // its tokens point into the text read
  BraceSuffix suffix;
  unsigned warnings = 0;  // each one is reported for [brace_pos, warning_end)
  size_t warning_end = 0;
  // The fault that ends the reading, where it is found. An unclosed body
  // with fewer than two notes is also a stray byte, reported first.
  bool failed = false;
  bool stray_byte_too = false;
  BraceFault fault;  // set with `failed`, and read only then
  int rate = 0;      // two notes: the bend rate
  [[no_unique_address]] Fields fields;

  Verdict verdict() const { return failed ? Verdict::FAILS : Verdict::TAKEN; }
  // Past what a failing reading read, for the editor: at least the '{'.
  size_t fault_end() const { return std::max(fault.end, brace_pos + 1); }

  // Expands with nothing to report, read whole.
  bool quiet() const { return warnings == 0 && !failed && !notes.tokens.overflowed(); }
  // The code the conversion goes on with: the last fault's, or 101 after a warning.
  ResultCode code() const {
    if (failed) {
      return fault.code;
    }
    return warnings != 0 ? ResultCode::WARNING : ResultCode::OK;
  }
};

using BraceReading = BasicBraceReading<NoteTokenList>;

// The reading's steps, kept here so that the conversion's hot path takes
// them in line.
namespace brace_reading {

// One reading under way.
template <class Reading>
struct ReadState {
  std::string_view text;
  const FileSettings& settings;
  bool figures;  // the settings are known, so clocks, fields and output are checked
  Reading& reading;
  size_t pos;
};

inline bool at(std::string_view text, size_t pos, char c) {
  return pos < text.size() && text[pos] == c;
}

// Records the fault that ends the reading; false, to say so.
template <class Reading>
inline bool fail(Reading& reading, const BraceFault& fault) {
  reading.failed = true;
  reading.fault = fault;
  return false;
}

// Pitches are 8-bit and wrap.
inline void add_to_pitch(int8_t& pitch, int amount) {
  pitch = static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint8_t>(pitch) + amount));
}

// The body's state between its bytes, kept apart from the reading so that
// it stays in registers while the bytes are read.
struct BodyScan {
  size_t note_count = 0;
  size_t last_note_token = 0;
  bool joined = true;  // the next byte cuts no token: at the body's start, after an octave mark
  int8_t start_pitch = 0;
  int8_t end_pitch = 0;
  int8_t first_key = 0;
  int8_t second_key = 0;
};

// Cuts the token collected so far at a note letter or an octave mark. A run
// of octave marks stays joined to what follows it.
template <class Tokens>
inline void cut_token(const char* s, size_t pos, BodyScan& scan, Tokens& tokens) {
  if (!scan.joined) {
    tokens.push_back(s + pos);
  }
}

template <class Tokens>
inline void take_note_letter(const char* s, size_t pos, const KeySignature& key, BodyScan& scan,
                             Tokens& tokens) {
  const char c = s[pos];
  const int8_t entry = key_entry(key, c);
  if (scan.note_count == 0) {
    add_to_pitch(scan.start_pitch, note_pitch(c) + entry);
    scan.first_key = entry;
  } else if (scan.note_count == 1) {
    add_to_pitch(scan.end_pitch, note_pitch(c) + entry);
    scan.second_key = entry;
  }
  cut_token(s, pos, scan, tokens);
  scan.joined = false;
  scan.last_note_token = tokens.size();
  ++scan.note_count;
}

// An accidental acts on the latest note, and '=' takes its key away.
inline void take_accidental(char c, BodyScan& scan) {
  scan.joined = false;
  const int step = c == '+' ? 1 : c == '-' ? -1 : 0;
  if (scan.note_count == 1) {
    add_to_pitch(scan.start_pitch, c == '=' ? -scan.first_key : step);
  } else if (scan.note_count == 2) {
    add_to_pitch(scan.end_pitch, c == '=' ? -scan.second_key : step);
  }
}

// The bytes of the body from pos on; the position of the byte that ends it.
template <class Tokens>
[[gnu::always_inline]] inline size_t scan_body(std::string_view text, size_t pos,
                                               const KeySignature& key, BodyScan& scan,
                                               Tokens& tokens) {
  const char* s = text.data();
  const size_t size = text.size();
  for (; pos < size; ++pos) {
    const uint8_t classes = kByteClasses[static_cast<uint8_t>(s[pos])];
    if ((classes & NOTE_LETTER) != 0) {
      take_note_letter(s, pos, key, scan, tokens);
    } else if ((classes & OCTAVE_MARK) != 0) {
      if (scan.note_count == 1) {
        add_to_pitch(scan.end_pitch, s[pos] == '>' ? 12 : -12);
      }
      cut_token(s, pos, scan, tokens);
      scan.joined = true;
    } else if ((classes & ACCIDENTAL) != 0) {
      take_accidental(s[pos], scan);
    } else {
      break;
    }
  }
  return pos;
}

// The notes up to '}'. An unclosed body is a stray byte where it stops, and
// fewer than two notes is a fault of its own after that.
template <class Reading>
[[gnu::always_inline]] inline bool read_body(ReadState<Reading>& state) {
  const std::string_view text = state.text;
  auto& reading = state.reading;
  auto& notes = reading.notes;
  const size_t body_start = reading.brace_pos + 1;
  BodyScan scan;
  notes.tokens.start(text.data() + body_start);
  const size_t pos = scan_body(text, body_start, state.settings.key_signature, scan, notes.tokens);
  const bool closed = pos < text.size() && text[pos] == '}';
  if (closed && pos != body_start) {
    notes.tokens.push_back(text.data() + pos);
  }
  notes.start_pitch = scan.start_pitch;
  notes.end_pitch = scan.end_pitch;
  notes.note_count = scan.note_count;
  notes.last_note_token = scan.last_note_token;
  notes.continuous = scan.note_count > 2;
  reading.body_end = pos;
  state.pos = pos + 1;
  if (scan.note_count < 2) {
    reading.stray_byte_too = !closed;
    const size_t through = pos < text.size() ? pos + 1 : pos;
    return fail(reading,
                BraceFault{ResultCode::TOO_FEW_NOTES, through, through, PointerForm::RIGHT, 0});
  }
  if (!closed) {
    return fail(reading,
                BraceFault{ResultCode::BAD_NOTE_IN_BRACE, pos, pos + 1, PointerForm::RIGHT, 0});
  }
  return true;
}

// The first thing written after '}': '#', then '$hh', then digits; false
// when none of it gives a length.
template <class Reading>
[[gnu::always_inline]] inline bool read_length_number(ReadState<Reading>& state, int16_t& value,
                                                      DecimalNumber& number) {
  BraceSuffix& suffix = state.reading.suffix;
  const std::string_view text = state.text;
  size_t pos = state.pos;
  const size_t sharp_pos = pos;
  if (at(text, pos, '#')) {
    suffix.sharp = true;
    ++pos;
  }
  const CountNumber written = read_count_number(text, pos);
  if (written.hex) {
    suffix.hex = true;
    if (written.bad_hex) {
      return fail(state.reading,
                  BraceFault{ResultCode::BAD_HEX, pos + 1, pos + 3, PointerForm::RIGHT, 0});
    }
    value = static_cast<int16_t>(written.hex_value);
    pos = written.end;
    // Digits after $hh are read and dropped.
    number = read_decimal(text, pos);
  } else {
    number = written.digits;
  }
  state.pos = pos;
  if (number.digits == 0) {
    if (suffix.sharp && !suffix.hex) {
      return fail(state.reading, BraceFault{ResultCode::NO_COUNT_AFTER_SHARP, sharp_pos,
                                            sharp_pos + 1, PointerForm::RIGHT, 0});
    }
    if (!suffix.sharp && !suffix.hex) {
      value = state.settings.default_note_count;
      suffix.length_omitted = true;
    }
  } else if (!suffix.hex) {
    value = static_cast<int16_t>(number.value);
  }
  return true;
}

// The length and its dots, worked out in clocks.
template <class Reading>
[[gnu::always_inline]] inline bool read_length(ReadState<Reading>& state) {
  auto& reading = state.reading;
  BraceSuffix& suffix = reading.suffix;
  int16_t value = 0;
  DecimalNumber number;
  if (!read_length_number(state, value, number)) {
    return false;
  }
  const size_t digits_start = state.pos;
  size_t pos = digits_start + number.digits;
  const size_t number_end = pos;
  if (!suffix.length_omitted) {
    suffix.written_number = value;
  }
  const bool divide = !suffix.sharp && !suffix.length_omitted;
  if (divide && value > 0) {
    suffix.written_length = value;
  }
  // Dots are rare, so they are only counted when there is one.
  suffix.dots = at(state.text, pos, '.') ? count_dots(state.text, pos) : 0;
  pos += suffix.dots;
  state.pos = pos;
  const size_t length_start = reading.body_end + 1;
  reading.fields.length_read(length_start, length_start + (suffix.sharp ? 1 : 0), number_end, pos);
  const uint8_t whole = state.settings.whole_note_count;
  const Clocks clocks = length_to_clocks(value, divide, whole, suffix.dots);
  ResultCode code = number.fourth_digit ? ResultCode::NUMBER_OVER_255 : ResultCode::OK;
  if (state.figures) {
    reading.warnings = clocks.warnings;
    reading.warning_end = state.pos;
    if (clocks.value > 255) {
      code = ResultCode::NUMBER_OVER_255;
    } else if (clocks.value < 1) {
      code = ResultCode::COUNT_BELOW_1;
    }
  }
  if (is_failure(code)) {
    // A fourth digit was read too, so the report covers it.
    const size_t end = number.fourth_digit ? state.pos + 1 : state.pos;
    return fail(reading, BraceFault{code, digits_start, end, PointerForm::RIGHT, whole});
  }
  suffix.count = static_cast<uint8_t>(clocks.value);
  return true;
}

// One delay or speed number, opened by the ',' at comma_pos.
template <class Reading>
inline bool take_bend_field(ReadState<Reading>& state, size_t comma_pos,
                            const DecimalNumber& number) {
  BraceSuffix& suffix = state.reading.suffix;
  const size_t field_end = state.pos + number.digits;
  ResultCode code = number.fourth_digit ? ResultCode::FIELD_OVER_255 : ResultCode::OK;
  if (number.value > 255) {
    code = ResultCode::FIELD_OVER_255;
  } else if (number.value < 1) {
    code = ResultCode::FIELD_BELOW_1;
  }
  if (is_failure(code)) {
    const size_t end = field_end + (number.fourth_digit ? 1 : 0);
    return fail(state.reading, BraceFault{code, comma_pos + 1, end, PointerForm::RIGHT, 0});
  }
  const auto value = static_cast<uint8_t>(number.value);
  if (!suffix.delay_given) {
    suffix.delay_given = true;
    suffix.delay = value;
    if (state.figures && suffix.delay >= suffix.count) {
      return fail(state.reading, BraceFault{ResultCode::DELAY_TOO_LONG, comma_pos + 1, field_end,
                                            PointerForm::RIGHT, 0});
    }
  } else {
    suffix.speed_given = true;
    suffix.speed = value;
    if (state.figures &&
        (suffix.speed >= suffix.count || suffix.count - suffix.delay < suffix.speed)) {
      return fail(state.reading, BraceFault{ResultCode::SPEED_TOO_SLOW, comma_pos + 1, field_end,
                                            PointerForm::RIGHT, 0});
    }
  }
  state.pos = field_end;
  return true;
}

// A bend's delay and speed: at most two fields, each of which may be empty.
template <class Reading>
[[gnu::always_inline]] inline bool read_bend_fields(ReadState<Reading>& state) {
  BraceSuffix& suffix = state.reading.suffix;
  while (at(state.text, state.pos, ',') && !suffix.speed_given) {
    const size_t comma_pos = state.pos++;
    const DecimalNumber number = read_decimal(state.text, state.pos);
    state.reading.fields.field_read(comma_pos, state.pos + number.digits);
    if (number.digits == 0) {
      (suffix.delay_given ? suffix.speed_given : suffix.delay_given) = true;
      continue;
    }
    if (!take_bend_field(state, comma_pos, number)) {
      return false;
    }
  }
  return true;
}

// What the output needs: the rate of a bend, a share of at least one clock
// for each of the continuous notes.
template <class Reading>
[[gnu::always_inline]] inline void check_output(ReadState<Reading>& state) {
  auto& reading = state.reading;
  const size_t end_pos = reading.end_pos;
  const BraceSuffix& suffix = reading.suffix;
  if (reading.notes.continuous) {
    // Only the tokens up to the last note take a share.
    if (!shares_fit(suffix.count, reading.notes.last_note_token + 1)) {
      fail(reading, BraceFault{ResultCode::SHARE_BELOW_1, end_pos, end_pos, PointerForm::LEFT, 0});
    }
    return;
  }
  reading.rate =
      calc_bend_rate(BendRequest{reading.notes.start_pitch, reading.notes.end_pitch, suffix.count,
                                 state.settings.bend_mode, suffix.delay, suffix.speed});
  const ResultCode code = rate_fault(reading.rate);
  if (code == ResultCode::DELAY_TOO_LONG) {
    const size_t through = end_pos < state.text.size() ? end_pos + 1 : end_pos;
    fail(reading, BraceFault{code, through, through, PointerForm::LEFT, 0});
  } else if (code == ResultCode::RATE_TOO_LARGE) {
    fail(reading, BraceFault{code, end_pos, end_pos, PointerForm::LEFT, 0});
  }
}

}  // namespace brace_reading

// Reads the construct whose '{' stands at brace_pos. `text` runs from the
// line's first byte at least to its end; nothing past the line feed is read.
// Without settings only what the bytes alone decide is read and checked:
// how far the construct runs and whether it can be read at all (a field
// out of its range is a fault of the bytes too); settings never change how
// far a construct that converts runs.
template <class Tokens = NoteTokenList, class Fields = NoSuffixSpans>
[[gnu::always_inline]] inline BasicBraceReading<Tokens, Fields> read_brace(
    std::string_view text, size_t brace_pos, const FileSettings* settings) {
  using namespace brace_reading;

  using Reading = BasicBraceReading<Tokens, Fields>;
  Reading reading;
  reading.brace_pos = brace_pos;
  ReadState<Reading> state{text, settings != nullptr ? *settings : kInitialSettings,
                           settings != nullptr, reading, brace_pos};
  if (!read_body(state) || !read_length(state)) {
    return reading;
  }
  if (!reading.notes.continuous && !read_bend_fields(state)) {
    return reading;
  }
  reading.end_pos = state.pos;
  if (state.figures) {
    check_output(state);
  }
  return reading;
}

// Where a pass that does not read constructs goes on after the '{' at
// brace_pos: past the body and a "$hh" length, the only bytes of a
// construct that the line walker could stop at (a 'C' of the pair). What
// else a construct holds is never a stop. For a construct that fails it may
// fall short, which does not matter: the conversion ends there.
inline size_t skip_construct(std::string_view text, size_t brace_pos) {
  const size_t size = text.size();
  size_t pos = brace_pos + 1;
  while (pos < size && has_class(text[pos], NOTE_LETTER | OCTAVE_MARK | ACCIDENTAL)) {
    ++pos;
  }
  if (pos == size || text[pos] != '}') {
    return pos;
  }
  ++pos;
  if (brace_reading::at(text, pos, '#')) {
    ++pos;
  }
  if (brace_reading::at(text, pos, '$') && read_hex_pair(text, pos + 1) >= 0) {
    pos += 3;
  }
  return pos;
}

// Writes the reading's warnings and faults, cut from `line` (the whole
// source line), and returns its code.
ResultCode report_brace(const BraceReading& reading, std::string_view line,
                        Diagnostics& diagnostics);

// Appends the expansion of a reading that did not fail.
template <SourceEnd kSource = SourceEnd::EXACT, class Tokens, class Fields>
[[gnu::always_inline]] inline void write_expansion(const BasicBraceReading<Tokens, Fields>& reading,
                                                   OutputLine& output_line) {
  const auto& notes = reading.notes;
  const NoteTokenList::View tokens = notes.tokens.view();
  const BraceSuffix& suffix = reading.suffix;
  // The octave marks after the last note keep their place at the end; the
  // tokens lie end to end from the byte after the '{' to the '}'.
  const size_t sharing = notes.last_note_token + 1;
  const size_t body_start = reading.brace_pos + 1;
  const size_t trailing_start = body_start + tokens.bounds[sharing];
  const std::string_view trailing(tokens.base + tokens.bounds[sharing],
                                  reading.body_end - trailing_start);
  ByteBuffer& block = output_line.block;
  if (!notes.continuous) {
    char* at = block.room(bend_room(reading.body_end - body_start, suffix.dots));
    block.commit_to(put_bend<kSource>(at, tokens, trailing, suffix, reading.rate));
    return;
  }
  char* at = block.room(reading.body_end - body_start + sharing * (1 + kNumberRoom) + kWriteSlack);
  block.commit_to(put_continuous<kSource>(at, tokens, sharing,
                                          split_count(reading.suffix.count, sharing), trailing));
}

// Where the conversion writes a construct, and what it reads and reports
// it with.
struct BraceTarget {
  OutputLine& output_line;
  const FileSettings& settings;
  Diagnostics& diagnostics;
};

// Takes a reading as the conversion does: a quiet one is expanded here and
// read_pos moved past it. One that reports goes the reporting path, which
// reads it again, so that the quiet reading never leaves the registers.
template <SourceEnd kSource = SourceEnd::EXACT, class Reading>
[[gnu::always_inline]] inline ResultCode expand_brace(const Reading& reading, LineText& line,
                                                      size_t& read_pos, const BraceTarget& target) {
  if (reading.quiet()) {
    write_expansion<kSource>(reading, target.output_line);
    read_pos = reading.end_pos;
    return ResultCode::OK;
  }
  return expand_brace_cold(line.line(read_pos), read_pos, target.output_line, target.settings,
                           target.diagnostics);
}

}  // namespace vodiv
