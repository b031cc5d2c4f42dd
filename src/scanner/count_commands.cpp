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
  number.value =
      static_cast<int16_t>(written.hex ? std::max(written.hex_value, 0) : written.digits.value);
  number.end = written.end;
}

void fail(CommandEvent& event, ResultCode code, size_t end) {
  event.verdict = Verdict::FAILS;
  event.code = code;
  event.fault_end = end;
}

}  // namespace

CommandEvent read_whole_note_command(std::string_view text, size_t letter_pos) {
  CommandEvent event;
  event.start = letter_pos;
  CommandNumber& number = event.read;
  read_number(text, letter_pos + 1, number);
  if (!number.taken) {
    number.end = letter_pos + 1;
  }
  event.end = number.end;
  event.number = FieldSpan{letter_pos + 1, number.end};
  if (number.bad_hex) {
    fail(event, ResultCode::BAD_HEX, number.end);
  } else if (number.fourth_digit || number.value > 255) {
    fail(event, ResultCode::NUMBER_OVER_255, number.fault_end());
  } else {
    event.verdict = number.taken ? Verdict::TAKEN : Verdict::PASSED_OVER;
  }
  return event;
}

void judge_length(CommandEvent& event, const uint8_t* whole_note_count) {
  const CommandNumber& number = event.read;
  event.verdict = number.taken ? Verdict::TAKEN : Verdict::PASSED_OVER;
  if (number.bad_hex) {
    fail(event, ResultCode::BAD_HEX, number.end);
    return;
  }
  if (number.taken && whole_note_count != nullptr) {
    event.clocks = length_to_clocks(number.value, !number.sharp, *whole_note_count, number.dots);
  }
  if (number.fourth_digit || event.clocks.value > 255) {
    fail(event, ResultCode::NUMBER_OVER_255, number.fault_end());
  }
}

CommandEvent read_length_command(std::string_view text, size_t letter_pos,
                                 const FileSettings* settings) {
  CommandEvent event;
  event.letter = 'l';
  event.start = letter_pos;
  CommandNumber& number = event.read;
  size_t pos = letter_pos + 1;
  number.sharp = pos < text.size() && text[pos] == '#';
  pos += number.sharp ? 1 : 0;
  read_number(text, pos, number);
  if (!number.taken && !number.sharp) {
    number.end = letter_pos + 1;  // a bare l: dots after it stay ordinary text
  } else {
    number.taken = true;
    if (!number.bad_hex) {
      number.dots = count_dots(text, number.end);
      number.end += number.dots;
    }
  }
  event.end = number.end;
  event.number = FieldSpan{pos, std::max(pos, number.end - number.dots)};
  judge_length(event, settings != nullptr ? &settings->whole_note_count : nullptr);
  return event;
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
  if (event.verdict == Verdict::TAKEN) {
    FileSettings& settings = scanner.carried.settings;
    if (event.letter == 'C') {
      settings.whole_note_count = static_cast<uint8_t>(event.read.value);
      settings.whole_count_set = true;
    } else {
      settings.default_note_count = static_cast<uint8_t>(event.clocks.value);
    }
  }
  return ResultCode::OK;
}

}  // namespace vodiv
