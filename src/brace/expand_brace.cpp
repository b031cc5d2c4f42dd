#include "brace/brace.h"
#include "brace/brace_output.h"
#include "brace/cold_path.h"
#include "brace/note_list.h"
#include "brace/suffix.h"
#include "mml/count_notation.h"
#include "mml/notes.h"

namespace vodiv {

namespace {

// Constructs with more tokens than this take the cold path.
constexpr size_t kFastTokens = 16;

// The body's tokens lie end to end: token i runs from bounds[i] to bounds[i + 1].
struct TokenBounds {
  const char* line;
  size_t bounds[kFastTokens + 1];
  std::string_view operator[](size_t index) const {
    return {line + bounds[index], bounds[index + 1] - bounds[index]};
  }
};

// Pitches are 8-bit and wrap.
inline void add_to_pitch(int8_t& pitch, int amount) {
  pitch = static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint8_t>(pitch) + amount));
}

// Up to three digits at pos; false when a fourth follows.
inline bool read_quiet_number(const char* s, size_t size, size_t& pos, size_t& digits, int& value) {
  digits = 0;
  value = 0;
  while (pos < size && has_class(s[pos], DIGIT)) {
    if (digits == 3) {
      return false;
    }
    value = value * 10 + (s[pos] - '0');
    ++digits;
    ++pos;
  }
  return true;
}

}  // namespace

// One pass over the construct, writing straight into the output. Where it
// gives up, the cold path reads the construct again and reports exactly
// what it finds.
bool expand_brace_quietly(std::string_view line, size_t& read_pos, OutputLine& output_line,
                          const FileSettings& settings) {
  const char* s = line.data();
  const size_t size = line.size();
  TokenBounds tokens;
  tokens.line = s;
  size_t pos = read_pos + 1;
  tokens.bounds[0] = pos;
  size_t cuts = 0;  // the token being read is tokens[cuts]
  size_t notes = 0;
  size_t last_note_token = 0;
  int8_t start_pitch = 0;
  int8_t end_pitch = 0;
  int8_t first_key = 0;
  int8_t second_key = 0;
  for (;; ++pos) {
    if (pos >= size) {
      return false;
    }
    const char c = s[pos];
    const uint8_t classes = kByteClasses[static_cast<uint8_t>(c)];
    if ((classes & (NOTE_LETTER | OCTAVE_MARK)) != 0) {
      if ((classes & NOTE_LETTER) != 0) {
        const int8_t key = key_entry(settings.key_signature, c);
        if (notes == 0) {
          add_to_pitch(start_pitch, note_pitch(c) + key);
          first_key = key;
        } else if (notes == 1) {
          add_to_pitch(end_pitch, note_pitch(c) + key);
          second_key = key;
        }
      } else if (notes == 1) {
        add_to_pitch(end_pitch, c == '>' ? 12 : -12);
      }
      // A run of octave marks stays joined to what follows it.
      if (pos != tokens.bounds[cuts] && !has_class(s[pos - 1], OCTAVE_MARK)) {
        if (++cuts == kFastTokens) {
          return false;
        }
        tokens.bounds[cuts] = pos;
      }
      if ((classes & NOTE_LETTER) != 0) {
        last_note_token = cuts;
        ++notes;
      }
    } else if (c == '+' || c == '-') {
      const int step = c == '+' ? 1 : -1;
      if (notes == 1) {
        add_to_pitch(start_pitch, step);
      } else if (notes == 2) {
        add_to_pitch(end_pitch, step);
      }
    } else if (c == '=') {
      if (notes == 1) {
        add_to_pitch(start_pitch, -first_key);
      } else if (notes == 2) {
        add_to_pitch(end_pitch, -second_key);
      }
    } else if (c == '}') {
      break;
    } else {
      return false;
    }
  }
  if (notes < 2) {
    return false;
  }
  const size_t body_end = pos;
  tokens.bounds[cuts + 1] = body_end;
  const size_t token_count = cuts + 1;

  BraceSuffix suffix;
  ++pos;
  if (pos < size && s[pos] == '#') {
    suffix.sharp = true;
    ++pos;
  }
  int value = 0;
  if (pos < size && s[pos] == '$') {
    value = read_hex_pair(line, pos + 1);
    if (value < 0) {
      return false;
    }
    suffix.hex = true;
    pos += 3;
  }
  size_t digits = 0;
  int number = 0;
  if (!read_quiet_number(s, size, pos, digits, number)) {
    return false;
  }
  if (digits == 0) {
    if (suffix.sharp && !suffix.hex) {
      return false;
    }
    if (!suffix.sharp && !suffix.hex) {
      value = settings.default_note_count;
      suffix.length_omitted = true;
    }
  } else if (!suffix.hex) {
    value = number;
  }
  if (!suffix.sharp && !suffix.length_omitted) {
    if (value <= 0 || settings.whole_note_count % value != 0) {
      return false;
    }
    suffix.written_length = value;
    value = settings.whole_note_count / value;
  }
  if (pos < size && s[pos] == '.') {
    suffix.dots = count_dots(line, pos);
    pos += suffix.dots;
    int half = value;
    for (size_t dot = 0; dot < suffix.dots && half != 0; ++dot) {
      if (half % 2 != 0) {
        return false;
      }
      half /= 2;
      value += half;
    }
  }
  if (value < 1 || value > 255) {
    return false;
  }
  suffix.count = static_cast<uint8_t>(value);

  const std::string_view trailing =
      last_note_token + 1 < token_count
          ? std::string_view(s + tokens.bounds[last_note_token + 1],
                             body_end - tokens.bounds[last_note_token + 1])
          : std::string_view();
  ByteBuffer& block = output_line.block;
  if (notes == 2) {
    while (pos < size && s[pos] == ',' && !suffix.speed_given) {
      ++pos;
      if (!read_quiet_number(s, size, pos, digits, number)) {
        return false;
      }
      if (digits == 0) {
        (suffix.delay_given ? suffix.speed_given : suffix.delay_given) = true;
        continue;
      }
      if (number < 1 || number > 255) {
        return false;
      }
      if (!suffix.delay_given) {
        suffix.delay_given = true;
        suffix.delay = static_cast<uint8_t>(number);
        if (suffix.delay >= suffix.count) {
          return false;
        }
      } else {
        suffix.speed_given = true;
        suffix.speed = static_cast<uint8_t>(number);
        if (suffix.speed >= suffix.count || suffix.count - suffix.delay < suffix.speed) {
          return false;
        }
      }
    }
    const int rate = calc_bend_rate(start_pitch, end_pitch, suffix.count, settings.bend_mode,
                                    suffix.delay, suffix.speed);
    if (rate < 0 || rate > 127) {
      return false;
    }
    char* at = block.room(bend_room(tokens[0], tokens[1], trailing, suffix.dots));
    block.commit_to(put_bend(at, tokens[0], tokens[1], trailing, suffix, rate));
  } else {
    // Only the tokens up to the last note take a share.
    const size_t sharing = last_note_token + 1;
    const ShareSplit split = split_count(suffix.count, sharing);
    if (split.base < 1) {
      return false;
    }
    char* at = block.room(body_end - tokens.bounds[0] + sharing * (1 + kNumberRoom));
    block.commit_to(put_continuous(at, tokens, sharing, split, trailing));
  }
  read_pos = pos;
  return true;
}

ResultCode expand_brace_cold(std::string_view line, size_t& read_pos, OutputLine& output_line,
                             const FileSettings& settings, Diagnostics& diagnostics) {
  const size_t brace_pos = read_pos;
  BraceNotes notes;
  size_t body_end = 0;
  ResultCode code =
      read_brace_notes(line, brace_pos, settings.key_signature, notes, body_end, diagnostics);
  if (is_failure(code)) {
    return code;
  }
  BraceSuffix suffix;
  size_t end_pos = body_end + 1;
  code =
      read_brace_suffix(line, brace_pos, end_pos, notes.continuous, settings, suffix, diagnostics);
  if (is_failure(code)) {
    return code;
  }
  const ResultCode written =
      notes.continuous
          ? write_continuous(line, brace_pos, end_pos, notes, suffix, output_line, diagnostics)
          : write_bend(line, brace_pos, end_pos, notes, suffix, settings.bend_mode, output_line,
                       diagnostics);
  if (is_failure(written)) {
    return written;
  }
  read_pos = end_pos;
  return code;
}

ResultCode expand_brace(std::string_view line, size_t& read_pos, OutputLine& output_line,
                        const FileSettings& settings, Diagnostics& diagnostics) {
  if (expand_brace_quietly(line, read_pos, output_line, settings)) {
    return ResultCode::OK;
  }
  return expand_brace_cold(line, read_pos, output_line, settings, diagnostics);
}

}  // namespace vodiv
