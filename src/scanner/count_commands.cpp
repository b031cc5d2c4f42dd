/*
 * Reads the C and l commands from a line's bytes, judges them and carries out the result. Reading
 * and judging change no settings: they return a CommandEvent, which the light pass and the span
 * reader use in their own ways. Here only convert_command reports or changes the carried settings.
 * judge_length is separate from the reading, and carry_over calls it again for a recorded l once
 * the whole-note count is known.
 */
#include "scanner/count_commands.h"

#include <algorithm>

namespace vodiv {

namespace {

// The count notation's number at pos.
void read_number(std::string_view text, size_t pos, CommandNumber& number) {
  const CountNumber written = read_count_number(text, pos);
  number.taken = written.hex || written.digits.digits != 0;
  number.bad_hex = written.bad_hex;
  number.fourth_digit = written.digits.fourth_digit;
  // A negative hexadecimal value becomes 0 here, so the fault must be taken from bad_hex and not
  // from the value.
  number.value =
      static_cast<int16_t>(written.hex ? std::max(written.hex_value, 0) : written.digits.value);
  number.end = written.end;
}

CommandVerdict fails(ResultCode code, size_t end) {
  return CommandVerdict{Verdict::FAILS, code, end, {}};
}

// Every field is given, so that the event is written once.
CommandEvent make_event(char letter, size_t letter_pos, const FieldSpan& number_span,
                        const CommandNumber& number, const CommandVerdict& judged) {
  return CommandEvent{
      letter,           letter_pos,     number.end,
      number_span,      judged.verdict, judged.code,
      judged.fault_end, number,         Clocks{judged.clocks.value, judged.clocks.warnings}};
}

}  // namespace

CommandEvent read_whole_note_command(std::string_view text, size_t letter_pos) {
  CommandNumber number;
  read_number(text, letter_pos + 1, number);
  if (!number.taken) {
    number.end = letter_pos + 1;
  }
  CommandVerdict judged;
  if (number.bad_hex) {
    judged = fails(ResultCode::BAD_HEX, number.end);
  } else if (number.fourth_digit || number.value > 255) {
    // C1234 reads as 123, which would fit, so the fourth digit has to fail it by itself; C256
    // fails by its value. Passing this check is what lets apply_command narrow the value to a
    // byte.
    judged = fails(ResultCode::NUMBER_OVER_255, number.fault_end());
  } else {
    judged.verdict = number.taken ? Verdict::TAKEN : Verdict::PASSED_OVER;
  }
  return make_event('C', letter_pos, FieldSpan{letter_pos + 1, number.end}, number, judged);
}

CommandVerdict judge_length(const CommandNumber& number, const uint8_t* whole_note_count) {
  if (number.bad_hex) {
    return fails(ResultCode::BAD_HEX, number.end);
  }
  Clocks clocks;
  // Without the count the clocks keep their default, and the verdict rests on the bytes alone. A
  // number with a fourth digit is converted too, so its warnings go out with the error.
  if (number.taken && whole_note_count != nullptr) {
    clocks = length_to_clocks(number.value, !number.sharp, *whole_note_count, number.dots);
  }
  if (number.fourth_digit || clocks.value > 255) {
    // The warnings come before the error.
    return CommandVerdict{Verdict::FAILS, ResultCode::NUMBER_OVER_255, number.fault_end(), clocks};
  }
  return CommandVerdict{number.taken ? Verdict::TAKEN : Verdict::PASSED_OVER, ResultCode::OK, 0,
                        clocks};
}

CommandEvent read_length_command(std::string_view text, size_t letter_pos,
                                 const FileSettings* settings) {
  CommandNumber number;
  size_t pos = letter_pos + 1;
  number.sharp = pos < text.size() && text[pos] == '#';
  pos += number.sharp ? 1 : 0;
  read_number(text, pos, number);
  if (!number.taken && !number.sharp) {
    number.end = letter_pos + 1;  // a bare l: dots after it stay ordinary text
  } else {
    // The '#' alone makes this a command, even with no digits after it.
    number.taken = true;
    if (!number.bad_hex) {
      number.dots = count_dots(text, number.end);
      number.end += number.dots;
    }
  }
  const CommandVerdict judged =
      judge_length(number, settings != nullptr ? &settings->whole_note_count : nullptr);
  // For "l#4.." with the l at 0, pos is 2, end is 5 and dots is 2, so the number's span is 2 to 3.
  return make_event('l', letter_pos, FieldSpan{pos, std::max(pos, number.end - number.dots)},
                    number, judged);
}

ResultCode convert_command(Scanner& scanner, LineText& line, const CommandEvent& event,
                           const OutputLine& output_line) {
  for (unsigned warning = 0; warning < event.clocks.warnings; ++warning) {
    report_warning(scanner.diagnostics, event.start, event.end);
  }
  if (event.verdict == Verdict::FAILS) {
    // Scanner errors echo the line converted so far and point at the command.
    const size_t at = event.start;
    const std::string_view text = line.line(at);
    report_source_error(
        scanner.diagnostics,
        SourceError{event.code, output_line.text(), PointerForm::RIGHT, text.substr(at), at, at,
                    std::min(event.fault_end, text.size()), 0});
    return event.code;
  }
  // A letter that is passed over changes nothing and still returns OK.
  if (event.verdict == Verdict::TAKEN) {
    apply_command(event, scanner.carried.settings);
  }
  return ResultCode::OK;
}

}  // namespace vodiv
