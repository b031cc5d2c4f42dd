#include "scanner/count_commands.h"

#include "scanner/count_notation.h"

namespace vodiv {

namespace {

// Scanner errors echo the line converted so far and point at the command.
ResultCode fail_command(const Scanner& scanner, std::string_view line, size_t command_pos,
                        ResultCode code, std::string_view base_name, const Console& console) {
  report_source_error(console, SourcePlace{base_name, scanner.line_number}, code,
                      scanner.output_line, PointerForm::RIGHT, line.substr(command_pos));
  return code;
}

void warn(Scanner& scanner, std::string_view base_name, const Console& console) {
  report_warning(console, SourcePlace{base_name, scanner.line_number});
  scanner.scan_result = ResultCode::WARNING;
}

void consume(Scanner& scanner, std::string_view line, size_t& read_pos, size_t end) {
  scanner.output_line.append(line.substr(read_pos, end - read_pos));
  read_pos = end;
}

}  // namespace

ResultCode take_whole_note_command(Scanner& scanner, std::string_view line, size_t& read_pos,
                                   std::string_view base_name, const Console& console) {
  size_t pos = read_pos + 1;
  int value = 0;
  scanner.digit_buffer.clear();
  if (pos < line.size() && line[pos] == '$') {
    value = read_hex_pair(line, pos + 1);
    if (value < 0) {
      return fail_command(scanner, line, read_pos, ResultCode::BAD_HEX, base_name, console);
    }
    pos += 3;
  } else {
    DecimalNumber number = read_decimal(line, pos, scanner.digit_buffer);
    if (number.digits == 0) {
      // A C without a number is not the command; a later one still counts.
      consume(scanner, line, read_pos, pos);
      return ResultCode::OK;
    }
    if (number.fourth_digit || number.value > 255) {
      return fail_command(scanner, line, read_pos, ResultCode::NUMBER_OVER_255, base_name, console);
    }
    value = number.value;
    pos += number.digits;
  }
  scanner.settings.whole_note_count = static_cast<uint8_t>(value);
  scanner.settings.whole_count_set = true;
  consume(scanner, line, read_pos, pos);
  return ResultCode::OK;
}

ResultCode take_length_command(Scanner& scanner, std::string_view line, size_t& read_pos,
                               std::string_view base_name, const Console& console) {
  size_t pos = read_pos + 1;
  bool sharp = false;
  bool fourth_digit = false;
  int16_t value = 0;
  scanner.digit_buffer.clear();
  if (pos < line.size() && line[pos] == '#') {
    sharp = true;
    ++pos;
  }
  if (pos < line.size() && line[pos] == '$') {
    int hex = read_hex_pair(line, pos + 1);
    if (hex < 0) {
      return fail_command(scanner, line, read_pos, ResultCode::BAD_HEX, base_name, console);
    }
    value = static_cast<int16_t>(hex);
    pos += 3;
  } else {
    DecimalNumber number = read_decimal(line, pos, scanner.digit_buffer);
    if (number.digits == 0 && !sharp) {
      // A bare l changes nothing; dots after it stay ordinary text.
      consume(scanner, line, read_pos, pos);
      return ResultCode::OK;
    }
    value = static_cast<int16_t>(number.value);
    fourth_digit = number.fourth_digit;
    pos += number.digits;
  }
  const int whole = scanner.settings.whole_note_count;
  if (!sharp && value != 0) {
    if (whole % value != 0) {
      warn(scanner, base_name, console);
    }
    value = static_cast<int16_t>(whole / value);
  }
  int16_t half = value;
  while (pos < line.size() && line[pos] == '.') {
    if (half % 2 != 0) {
      warn(scanner, base_name, console);
    }
    half = static_cast<int16_t>(half / 2);
    value = static_cast<int16_t>(value + half);
    ++pos;
  }
  if (fourth_digit || value > 255) {
    return fail_command(scanner, line, read_pos, ResultCode::NUMBER_OVER_255, base_name, console);
  }
  scanner.settings.default_note_count = static_cast<uint8_t>(value);
  consume(scanner, line, read_pos, pos);
  return ResultCode::OK;
}

void take_key_signature(Scanner& scanner, std::string_view line, size_t& read_pos) {
  const char sign = line[read_pos + 1];
  const int8_t value = sign == '+' ? 1 : sign == '-' ? -1 : 0;
  size_t pos = read_pos + 2;
  while (pos < line.size() && line[pos] != '}') {
    const char letter = line[pos];
    if (letter >= 'a' && letter <= 'g') {
      scanner.settings.key_signature.entries[static_cast<size_t>(letter - 'a')] = value;
    }
    ++pos;
  }
  consume(scanner, line, read_pos, pos < line.size() ? pos + 1 : pos);
}

}  // namespace vodiv
