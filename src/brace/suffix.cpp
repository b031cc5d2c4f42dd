/*
 * Parses the text after '}' into a count of clocks and, for a bend, a delay and a speed, moving
 * pos along as pieces are accepted. The length must come first, because both bend fields are
 * checked against the count it stores. Each failure is reported where it is found, with the line
 * split into an echoed part and a rest, and its code ends the reading. A warning lets the reading
 * go on and is returned at the end if nothing fails.
 */
#include "brace/suffix.h"

#include <algorithm>

#include "mml/count_notation.h"

namespace vodiv {

namespace {

// The bounds test comes first, so pos may stand at the end of the line.
bool at(std::string_view line, size_t pos, char c) {
  return pos < line.size() && line[pos] == c;
}

// Echo through the byte at `through` (included), rest after it.
ResultCode fail_through(std::string_view line, size_t brace_pos, size_t through, size_t end,
                        ResultCode code, Diagnostics& diagnostics) {
  // `through` is included in the echo, so the split falls one byte later. `end` is clamped because
  // callers may compute it past the line, as with a '$' that is the last byte.
  report_source_error(
      diagnostics,
      SourceError{code, line.substr(0, through + 1), PointerForm::RIGHT, line.substr(through + 1),
                  brace_pos, through + 1, std::min(end, line.size()), 0});
  return code;
}

// Echo up to `before` (not included), rest from it.
ResultCode fail_before(std::string_view line, size_t brace_pos, size_t before, size_t end,
                       ResultCode code, Diagnostics& diagnostics, int whole_note_count = 0) {
  report_source_error(diagnostics, SourceError{code, line.substr(0, before), PointerForm::RIGHT,
                                               line.substr(before), brace_pos, before,
                                               std::min(end, line.size()), whole_note_count});
  return code;
}

// Takes an optional '#', an optional '$' with two hex digits, decimal digits and dots, in that
// order. suffix.count is written only once the clocks are known to lie in 1 to 255.
ResultCode read_length(std::string_view line, size_t brace_pos, size_t& pos,
                       const FileSettings& settings, BraceSuffix& suffix,
                       Diagnostics& diagnostics) {
  int16_t value = 0;
  const size_t sharp_pos = pos;
  if (at(line, pos, '#')) {
    suffix.sharp = true;
    ++pos;
  }
  if (at(line, pos, '$')) {
    suffix.hex = true;
    const size_t dollar_pos = pos;
    const int hex = read_hex_pair(line, pos + 1);
    if (hex < 0) {
      return fail_through(line, brace_pos, dollar_pos, dollar_pos + 3, ResultCode::BAD_HEX,
                          diagnostics);
    }
    value = static_cast<int16_t>(hex);
    pos += 3;
  }
  const size_t digits_start = pos;
  const DecimalNumber number = read_decimal(line, pos);
  pos += number.digits;
  if (number.digits == 0) {
    // A lone '#' fails, but with neither '#' nor '$' the missing number means the default count.
    if (suffix.sharp && !suffix.hex) {
      return fail_before(line, brace_pos, sharp_pos, sharp_pos + 1,
                         ResultCode::NO_COUNT_AFTER_SHARP, diagnostics);
    }
    if (!suffix.sharp && !suffix.hex) {
      value = settings.default_note_count;
      suffix.length_omitted = true;
    }
  } else if (!suffix.hex) {
    // Digits after $hh are read and dropped.
    value = static_cast<int16_t>(number.value);
  }
  if (!suffix.length_omitted) {
    suffix.written_number = value;
  }
  // The default count and a number after '#' are already clocks, so only a plain or hex number is
  // divided.
  const bool divide = !suffix.sharp && !suffix.length_omitted;
  if (divide && value > 0) {
    suffix.written_length = value;
  }
  suffix.dots = count_dots(line, pos);
  pos += suffix.dots;
  // Dots are counted before this call because they change the clocks, and the range check below
  // applies to the dotted result.
  const Clocks clocks = length_to_clocks(value, divide, settings.whole_note_count, suffix.dots);
  for (unsigned warning = 0; warning < clocks.warnings; ++warning) {
    report_warning(diagnostics, brace_pos, pos);
  }
  ResultCode code = ResultCode::OK;
  if (clocks.value > 255) {
    code = ResultCode::NUMBER_OVER_255;
  } else if (clocks.value < 1) {
    // A fourth digit fails the length even when the clocks fit, and also after $hh, where the
    // digits are otherwise dropped.
    code = ResultCode::COUNT_BELOW_1;
  } else if (number.fourth_digit) {
    code = ResultCode::NUMBER_OVER_255;
  }
  if (is_failure(code)) {
    // A fourth digit was read too, so the report covers it.
    return fail_before(line, brace_pos, digits_start, number.fourth_digit ? pos + 1 : pos, code,
                       diagnostics, settings.whole_note_count);
  }
  // The checks above leave 1 to 255, so the narrowing loses nothing.
  suffix.count = static_cast<uint8_t>(clocks.value);
  return clocks.warnings != 0 ? ResultCode::WARNING : ResultCode::OK;
}

// The first comma opens the delay and the second the speed. Once the speed is given the loop ends,
// so a third comma is left unread at pos.
ResultCode read_bend_fields(std::string_view line, size_t brace_pos, size_t& pos,
                            BraceSuffix& suffix, Diagnostics& diagnostics) {
  while (at(line, pos, ',') && !suffix.speed_given) {
    const size_t comma_pos = pos;
    ++pos;
    const DecimalNumber number = read_decimal(line, pos);
    // An empty field counts as given but keeps its default, so ",,5" sets only the speed. pos is
    // already past the comma, so the loop moves on.
    if (number.digits == 0) {
      if (!suffix.delay_given) {
        suffix.delay_given = true;
      } else {
        suffix.speed_given = true;
      }
      continue;
    }
    const size_t field_end = pos + number.digits;
    ResultCode code = number.fourth_digit ? ResultCode::FIELD_OVER_255 : ResultCode::OK;
    if (number.value > 255) {
      code = ResultCode::FIELD_OVER_255;
    } else if (number.value < 1) {
      code = ResultCode::FIELD_BELOW_1;
    }
    if (is_failure(code)) {
      return fail_through(line, brace_pos, comma_pos, field_end + (number.fourth_digit ? 1 : 0),
                          code, diagnostics);
    }
    const auto value = static_cast<uint8_t>(number.value);
    if (!suffix.delay_given) {
      suffix.delay_given = true;
      suffix.delay = value;
      // The delay must stay below the count: with 24 clocks, 23 is accepted and 24 is refused.
      if (suffix.delay >= suffix.count) {
        return fail_through(line, brace_pos, comma_pos, field_end, ResultCode::DELAY_TOO_LONG,
                            diagnostics);
      }
    } else {
      suffix.speed_given = true;
      suffix.speed = value;
      // The speed must also fit in what the delay leaves. With count 24 and delay 20, 4 clocks
      // remain, so speed 4 passes and speed 5 fails.
      if (suffix.speed >= suffix.count || suffix.count - suffix.delay < suffix.speed) {
        return fail_through(line, brace_pos, comma_pos, field_end, ResultCode::SPEED_TOO_SLOW,
                            diagnostics);
      }
    }
    pos = field_end;
  }
  return ResultCode::OK;
}

}  // namespace

ResultCode read_brace_suffix(std::string_view line, size_t brace_pos, size_t& pos, bool continuous,
                             const FileSettings& settings, BraceSuffix& suffix,
                             Diagnostics& diagnostics) {
  const ResultCode code = read_length(line, brace_pos, pos, settings, suffix, diagnostics);
  // Continuous notes have no bend fields, so a comma after their length stays unread.
  if (is_failure(code) || continuous) {
    return code;
  }
  const ResultCode fields = read_bend_fields(line, brace_pos, pos, suffix, diagnostics);
  // The fields yield either OK or a failure, so returning the length's code here keeps its
  // warning.
  return is_failure(fields) ? fields : code;
}

}  // namespace vodiv
