/*
 * Reads the C and l commands and, in the conversion, applies them to the carried settings. The two
 * read functions turn text into a CommandNumber without changing any state; the two take functions
 * judge that number, update the settings and copy the command's bytes to the output line. A
 * failure is reported and leaves read_pos, the settings and the output line as they were. Since l
 * divides the whole-note count in force, a C must be taken before the l that should use it.
 */
#include "scanner/count_commands.h"

#include <algorithm>

#include "mml/count_notation.h"

namespace vodiv {

namespace {

// The count notation's number at pos.
void read_number(std::string_view text, size_t pos, CommandNumber& number) {
  const CountNumber written = read_count_number(text, pos);
  number.taken = written.hex || written.digits.digits != 0;
  number.bad_hex = written.bad_hex;
  number.fourth_digit = written.digits.fourth_digit;
  // A bad pair comes as -1 and is stored as 0; bad_hex tells it from a real 00.
  number.value =
      static_cast<int16_t>(written.hex ? std::max(written.hex_value, 0) : written.digits.value);
  number.end = written.end;
}

// A command's fault: its code and the bytes the report marks.
struct CommandFault {
  ResultCode code;
  size_t command_pos;
  size_t end;
};

// Scanner errors echo the line converted so far and point at the command.
ResultCode fail_command(Scanner& scanner, LineText& line_text, const CommandFault& fault,
                        const OutputLine& output_line) {
  const size_t at = fault.command_pos;
  const std::string_view line = line_text.line(at);
  // A '$' at the line's end puts the fault's end past the text, so it is cut to the line's size.
  report_source_error(scanner.diagnostics,
                      SourceError{fault.code, output_line.text(), PointerForm::RIGHT,
                                  line.substr(at), at, at, std::min(fault.end, line.size()), 0});
  return fault.code;
}

void consume(std::string_view text, size_t& read_pos, size_t end, OutputLine& output_line) {
  output_line.block.append(text.data() + read_pos, end - read_pos);
  read_pos = end;
}

}  // namespace

CommandNumber read_whole_note_number(std::string_view text, size_t letter_pos) {
  CommandNumber number;
  read_number(text, letter_pos + 1, number);
  if (!number.taken) {
    number.end = letter_pos + 1;
  }
  return number;
}

CommandNumber read_length_number(std::string_view text, size_t letter_pos) {
  CommandNumber number;
  size_t pos = letter_pos + 1;
  number.sharp = pos < text.size() && text[pos] == '#';
  pos += number.sharp ? 1 : 0;
  read_number(text, pos, number);
  if (!number.taken && !number.sharp) {
    number.end = letter_pos + 1;  // a bare l: dots after it stay ordinary text
    return number;
  }
  number.taken = true;
  // After a bad pair the end stays where it is, so dots behind it are not read.
  if (!number.bad_hex) {
    number.dots = count_dots(text, number.end);
    number.end += number.dots;
  }
  return number;
}

ResultCode take_whole_note_command(Scanner& scanner, LineText& line, size_t& read_pos,
                                   OutputLine& output_line) {
  const CommandNumber number = read_whole_note_number(line.text, read_pos);
  if (number.bad_hex) {
    return fail_command(scanner, line, {ResultCode::BAD_HEX, read_pos, number.end}, output_line);
  }
  if (number.fourth_digit || number.value > 255) {
    return fail_command(scanner, line, {ResultCode::NUMBER_OVER_255, read_pos, number.fault_end()},
                        output_line);
  }
  if (number.taken) {
    // The flag is set but not tested here, so keeping to the first C rests with the caller.
    FileSettings& settings = scanner.carried.settings;
    settings.whole_note_count = static_cast<uint8_t>(number.value);
    settings.whole_count_set = true;
  }
  // A C without a number is not the command; a later one still counts.
  consume(line.text, read_pos, number.end, output_line);
  return ResultCode::OK;
}

ResultCode take_length_command(Scanner& scanner, LineText& line, size_t& read_pos,
                               OutputLine& output_line) {
  const CommandNumber number = read_length_number(line.text, read_pos);
  if (number.bad_hex) {
    return fail_command(scanner, line, {ResultCode::BAD_HEX, read_pos, number.end}, output_line);
  }
  FileSettings& settings = scanner.carried.settings;
  if (number.taken) {
    // With a whole-note count of 128, "l3.." gives 42 + 21 + 10 = 73 clocks and two warnings: 128
    // / 3 leaves a remainder, and so does 21 / 2.
    const Clocks clocks =
        length_to_clocks(number.value, !number.sharp, settings.whole_note_count, number.dots);
    for (unsigned warning = 0; warning < clocks.warnings; ++warning) {
      report_warning(scanner.diagnostics, read_pos, number.end);
    }
    // "l1000" is read as 100, which gives 1 clock, so the flag and not the value has to refuse it.
    if (number.fourth_digit || clocks.value > 255) {
      return fail_command(scanner, line,
                          {ResultCode::NUMBER_OVER_255, read_pos, number.fault_end()}, output_line);
    }
    settings.default_note_count = static_cast<uint8_t>(clocks.value);
  }
  consume(line.text, read_pos, number.end, output_line);
  return ResultCode::OK;
}

}  // namespace vodiv
