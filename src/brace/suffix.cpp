#include "brace/suffix.h"

#include "scanner/count_notation.h"

namespace vodiv {

namespace {

bool at(std::string_view line, size_t pos, char c) {
  return pos < line.size() && line[pos] == c;
}

// Echo through the byte at `through` (included), rest after it.
ResultCode fail_through(std::string_view line, size_t through, ResultCode code,
                        const SourcePlace& place, const Console& console) {
  report_source_error(console, place, code, line.substr(0, through + 1), PointerForm::RIGHT,
                      line.substr(through + 1));
  return code;
}

// Echo up to `before` (not included), rest from it.
ResultCode fail_before(std::string_view line, size_t before, ResultCode code,
                       const SourcePlace& place, const Console& console, int whole_note_count = 0) {
  report_source_error(console, place, code, line.substr(0, before), PointerForm::RIGHT,
                      line.substr(before), whole_note_count);
  return code;
}

// A warning stands unless an error is already due.
void warn(ResultCode& code, const SourcePlace& place, const Console& console) {
  report_warning(console, place);
  if (!is_failure(code)) {
    code = ResultCode::WARNING;
  }
}

ResultCode read_length(std::string_view line, size_t& pos, std::string& digit_buffer,
                       const SuffixSettings& settings, BraceSuffix& suffix,
                       const SourcePlace& place, const Console& console) {
  ResultCode code = ResultCode::OK;
  int16_t value = 0;
  const size_t sharp_pos = pos;
  if (at(line, pos, '#')) {
    suffix.sharp = true;
    ++pos;
  }
  if (at(line, pos, '$')) {
    suffix.hex = true;
    const size_t dollar_pos = pos;
    int hex = read_hex_pair(line, pos + 1);
    if (hex < 0) {
      return fail_through(line, dollar_pos, ResultCode::BAD_HEX, place, console);
    }
    value = static_cast<int16_t>(hex);
    pos += 3;
  }
  const size_t digits_start = pos;
  DecimalNumber number = read_decimal(line, pos, digit_buffer);
  pos += number.digits;
  if (number.fourth_digit) {
    code = ResultCode::NUMBER_OVER_255;
  }
  if (number.digits == 0) {
    if (suffix.sharp && !suffix.hex) {
      return fail_before(line, sharp_pos, ResultCode::NO_COUNT_AFTER_SHARP, place, console);
    }
    if (!suffix.sharp && !suffix.hex) {
      value = settings.default_note_count;
      suffix.length_omitted = true;
    }
  } else if (!suffix.hex) {
    value = static_cast<int16_t>(number.value);
  }
  // Digits after $hh are read and dropped.
  if (!suffix.sharp && !suffix.length_omitted && value > 0) {
    suffix.written_length = value;
    if (settings.whole_note_count % value != 0) {
      warn(code, place, console);
    }
    value = static_cast<int16_t>(settings.whole_note_count / value);
  }
  int16_t half = value;
  while (at(line, pos, '.')) {
    if (half % 2 != 0) {
      warn(code, place, console);
    }
    half = static_cast<int16_t>(half / 2);
    value = static_cast<int16_t>(value + half);
    ++suffix.dots;
    ++pos;
  }
  if (value > 255) {
    code = ResultCode::NUMBER_OVER_255;
  } else if (value < 1) {
    code = ResultCode::COUNT_BELOW_1;
  }
  if (code == ResultCode::NUMBER_OVER_255 || code == ResultCode::COUNT_BELOW_1) {
    return fail_before(line, digits_start, code, place, console, settings.whole_note_count);
  }
  suffix.count = static_cast<uint8_t>(value);
  return code;
}

ResultCode read_bend_fields(std::string_view line, size_t& pos, std::string& digit_buffer,
                            BraceSuffix& suffix, const SourcePlace& place, const Console& console) {
  while (at(line, pos, ',') && !suffix.speed_given) {
    const size_t comma_pos = pos;
    ++pos;
    DecimalNumber number = read_decimal(line, pos, digit_buffer);
    if (number.digits == 0) {
      if (!suffix.delay_given) {
        suffix.delay_given = true;
      } else {
        suffix.speed_given = true;
      }
      continue;
    }
    ResultCode code = number.fourth_digit ? ResultCode::FIELD_OVER_255 : ResultCode::OK;
    if (number.value > 255) {
      code = ResultCode::FIELD_OVER_255;
    } else if (number.value < 1) {
      code = ResultCode::FIELD_BELOW_1;
    }
    if (is_failure(code)) {
      return fail_through(line, comma_pos, code, place, console);
    }
    const auto value = static_cast<uint8_t>(number.value);
    if (!suffix.delay_given) {
      suffix.delay_given = true;
      suffix.delay = value;
      if (suffix.delay >= suffix.count) {
        return fail_through(line, comma_pos, ResultCode::DELAY_TOO_LONG, place, console);
      }
    } else {
      suffix.speed_given = true;
      suffix.speed = value;
      if (suffix.speed >= suffix.count || suffix.count - suffix.delay < suffix.speed) {
        return fail_through(line, comma_pos, ResultCode::SPEED_TOO_SLOW, place, console);
      }
    }
    pos += number.digits;
  }
  return ResultCode::OK;
}

}  // namespace

ResultCode read_brace_suffix(std::string_view line, size_t& pos, bool continuous,
                             std::string& digit_buffer, const SuffixSettings& settings,
                             BraceSuffix& suffix, const SourcePlace& place,
                             const Console& console) {
  ResultCode code = read_length(line, pos, digit_buffer, settings, suffix, place, console);
  if (is_failure(code) || continuous) {
    return code;
  }
  ResultCode fields = read_bend_fields(line, pos, digit_buffer, suffix, place, console);
  return is_failure(fields) ? fields : code;
}

}  // namespace vodiv
