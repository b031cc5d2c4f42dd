#include "brace/brace_output.h"

#include <charconv>

namespace vodiv {

namespace {

void append_number(std::string& text, long long value) {
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, result.ptr);
}

// Octave marks written after the last note keep their place at the end.
void append_trailing_tokens(const BraceNotes& notes, std::string& output_line) {
  for (size_t i = notes.last_note_token + 1; i < notes.tokens.size(); ++i) {
    output_line.append(notes.tokens[i]);
  }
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
  output_line.append(notes.tokens[0]);
  if (suffix.sharp) {
    output_line.push_back('#');
    append_number(output_line, suffix.count);
  } else {
    if (!suffix.length_omitted) {
      append_number(output_line, suffix.written_length);
    }
    output_line.append(suffix.dots, '.');
  }
  output_line.push_back('_');
  output_line.append(notes.tokens[1]);
  append_number(output_line, suffix.delay);
  output_line.push_back(',');
  append_number(output_line, suffix.speed);
  output_line.push_back(',');
  append_number(output_line, rate);
  append_trailing_tokens(notes, output_line);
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
    output_line.append(notes.tokens[idx]);
    output_line.push_back('#');
    append_number(output_line, static_cast<long long>(odd ? odd_share : usual_share));
  }
  append_trailing_tokens(notes, output_line);
  return ResultCode::OK;
}

}  // namespace vodiv
