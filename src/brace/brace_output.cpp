#include "brace/brace_output.h"

#include <cstring>

namespace vodiv {

namespace {

// The expansion is written straight into room made at the end of the output
// line, which is then cut to what was written.
char* put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

char* put_number(char* at, size_t value) {
  char digits[20];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) {
    *at++ = digits[--count];
  }
  return at;
}

// Counts, lengths, delays, speeds and shares have at most three digits, a
// rate at most three.
constexpr size_t kNumberRoom = 3;

size_t trailing_size(const BraceNotes& notes) {
  size_t size = 0;
  for (size_t i = notes.last_note_token + 1; i < notes.tokens.size(); ++i) {
    size += notes.tokens[i].size();
  }
  return size;
}

// Octave marks written after the last note keep their place at the end.
char* put_trailing_tokens(char* at, const BraceNotes& notes) {
  for (size_t i = notes.last_note_token + 1; i < notes.tokens.size(); ++i) {
    at = put(at, notes.tokens[i]);
  }
  return at;
}

char* make_room(std::string& output_line, size_t room) {
  const size_t start = output_line.size();
  output_line.resize(start + room);
  return output_line.data() + start;
}

void cut_to(std::string& output_line, const char* end) {
  output_line.resize(static_cast<size_t>(end - output_line.data()));
}

}  // namespace

ResultCode write_bend(std::string_view line, size_t end_pos, const BraceNotes& notes,
                      const BraceSuffix& suffix, BendMode bend_mode, std::string& output_line,
                      const SourcePlace& place, const Console& console) {
  const int rate = calc_bend_rate(notes.start_pitch, notes.end_pitch, suffix.count, bend_mode,
                                  suffix.delay, suffix.speed);
  if (rate < 0) {
    const size_t through = end_pos < line.size() ? end_pos + 1 : end_pos;
    report_source_error(console, place, ResultCode::DELAY_TOO_LONG, line.substr(0, through),
                        PointerForm::LEFT, line.substr(through));
    return ResultCode::DELAY_TOO_LONG;
  }
  if (rate > 127) {
    report_source_error(console, place, ResultCode::RATE_TOO_LARGE, line.substr(0, end_pos),
                        PointerForm::LEFT, line.substr(end_pos));
    return ResultCode::RATE_TOO_LARGE;
  }
  const size_t room = notes.tokens[0].size() + notes.tokens[1].size() + trailing_size(notes) +
                      suffix.dots + 4 * kNumberRoom + 8;
  char* at = make_room(output_line, room);
  at = put(at, notes.tokens[0]);
  if (suffix.sharp) {
    *at++ = '#';
    at = put_number(at, suffix.count);
  } else {
    if (!suffix.length_omitted) {
      at = put_number(at, static_cast<size_t>(suffix.written_length));
    }
    std::memset(at, '.', suffix.dots);
    at += suffix.dots;
  }
  *at++ = '_';
  at = put(at, notes.tokens[1]);
  at = put_number(at, suffix.delay);
  *at++ = ',';
  at = put_number(at, suffix.speed);
  *at++ = ',';
  at = put_number(at, static_cast<size_t>(rate));
  at = put_trailing_tokens(at, notes);
  cut_to(output_line, at);
  return ResultCode::OK;
}

ResultCode write_continuous(std::string_view line, size_t end_pos, const BraceNotes& notes,
                            const BraceSuffix& suffix, std::string& output_line,
                            const SourcePlace& place, const Console& console) {
  // Only the tokens up to the last note take a share.
  const size_t n = notes.last_note_token + 1;
  const size_t base = suffix.count / n;
  const size_t remainder = suffix.count % n;
  size_t odd_left = remainder;
  size_t odd_share = base + 1;
  size_t usual_share = base;
  if (remainder > n - remainder) {
    odd_left = n - remainder;
    odd_share = base;
    usual_share = base + 1;
  }
  if (base < 1) {
    report_source_error(console, place, ResultCode::SHARE_BELOW_1, line.substr(0, end_pos),
                        PointerForm::LEFT, line.substr(end_pos));
    return ResultCode::SHARE_BELOW_1;
  }
  size_t room = trailing_size(notes) + n * (1 + kNumberRoom);
  for (size_t idx = 0; idx < n; ++idx) {
    room += notes.tokens[idx].size();
  }
  char* at = make_room(output_line, room);
  const bool single = odd_left == 1;
  const size_t spacing = odd_left == 0 ? 0 : (n / odd_left) / 2 + 1;
  for (size_t idx = 0; idx < n; ++idx) {
    bool odd = false;
    if (odd_left > 0) {
      odd = ((idx + 1) % spacing == 0 && (odd_left > 1 || single)) ||
            (odd_left == 1 && n - idx == spacing);
    }
    if (odd) {
      --odd_left;
    }
    at = put(at, notes.tokens[idx]);
    *at++ = '#';
    at = put_number(at, odd ? odd_share : usual_share);
  }
  at = put_trailing_tokens(at, notes);
  cut_to(output_line, at);
  return ResultCode::OK;
}

}  // namespace vodiv
