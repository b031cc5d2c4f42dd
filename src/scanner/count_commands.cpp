#include "scanner/count_commands.h"

#include <algorithm>

#include "mml/count_notation.h"

namespace vodiv {

namespace {

// Scanner errors echo the line converted so far and point at the command.
ResultCode fail_command(Scanner& scanner, std::string_view line, size_t command_pos, size_t end,
                        ResultCode code, const OutputLine& output_line) {
  report_source_error(scanner.diagnostics, SourceError{code, output_line.text(), PointerForm::RIGHT,
                                                       line.substr(command_pos), command_pos,
                                                       command_pos, std::min(end, line.size()), 0});
  return code;
}

void consume(std::string_view line, size_t& read_pos, size_t end, OutputLine& output_line) {
  output_line.block.append(line.data() + read_pos, end - read_pos);
  read_pos = end;
}

}  // namespace

ResultCode take_whole_note_command(Scanner& scanner, std::string_view line, size_t& read_pos,
                                   OutputLine& output_line) {
  size_t pos = read_pos + 1;
  int value = 0;
  if (pos < line.size() && line[pos] == '$') {
    value = read_hex_pair(line, pos + 1);
    if (value < 0) {
      return fail_command(scanner, line, read_pos, pos + 3, ResultCode::BAD_HEX, output_line);
    }
    pos += 3;
  } else {
    const DecimalNumber number = read_decimal(line, pos);
    if (number.digits == 0) {
      // A C without a number is not the command; a later one still counts.
      consume(line, read_pos, pos, output_line);
      return ResultCode::OK;
    }
    if (number.fourth_digit || number.value > 255) {
      return fail_command(scanner, line, read_pos,
                          pos + number.digits + (number.fourth_digit ? 1 : 0),
                          ResultCode::NUMBER_OVER_255, output_line);
    }
    value = number.value;
    pos += number.digits;
  }
  scanner.settings.whole_note_count = static_cast<uint8_t>(value);
  scanner.settings.whole_count_set = true;
  consume(line, read_pos, pos, output_line);
  return ResultCode::OK;
}

ResultCode take_length_command(Scanner& scanner, std::string_view line, size_t& read_pos,
                               OutputLine& output_line) {
  size_t pos = read_pos + 1;
  bool sharp = false;
  bool fourth_digit = false;
  int16_t value = 0;
  if (pos < line.size() && line[pos] == '#') {
    sharp = true;
    ++pos;
  }
  if (pos < line.size() && line[pos] == '$') {
    const int hex = read_hex_pair(line, pos + 1);
    if (hex < 0) {
      return fail_command(scanner, line, read_pos, pos + 3, ResultCode::BAD_HEX, output_line);
    }
    value = static_cast<int16_t>(hex);
    pos += 3;
  } else {
    const DecimalNumber number = read_decimal(line, pos);
    if (number.digits == 0 && !sharp) {
      // A bare l changes nothing; dots after it stay ordinary text.
      consume(line, read_pos, pos, output_line);
      return ResultCode::OK;
    }
    value = static_cast<int16_t>(number.value);
    fourth_digit = number.fourth_digit;
    pos += number.digits;
  }
  const size_t dots = count_dots(line, pos);
  pos += dots;
  const Clocks clocks = length_to_clocks(value, !sharp, scanner.settings.whole_note_count, dots);
  for (unsigned warning = 0; warning < clocks.warnings; ++warning) {
    report_warning(scanner.diagnostics, read_pos, pos);
  }
  if (fourth_digit || clocks.value > 255) {
    return fail_command(scanner, line, read_pos, fourth_digit ? pos + 1 : pos,
                        ResultCode::NUMBER_OVER_255, output_line);
  }
  scanner.settings.default_note_count = static_cast<uint8_t>(clocks.value);
  consume(line, read_pos, pos, output_line);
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
  read_pos = pos < line.size() ? pos + 1 : pos;
}

}  // namespace vodiv
