/*
 * Words what vodiv-check tells its user: diagnostics, complaints about the command line, and the
 * arithmetic behind an expanded brace. It returns text and prints nothing. Diagnostics come in two
 * languages, with the Japanese taken from error_text and the English from a table here; everything
 * else is English only. The functions that explain a length, bend or share do no arithmetic of
 * their own, so an equation reads true only when the caller passes figures that agree.
 */
#include "diag/check_messages.h"

#include "diag/messages.h"
#include "host/charset.h"

namespace vodiv {

namespace {

// Takes the widest standard signed type, so int and int64_t arguments fit without loss; a size_t
// is cast by the caller first.
std::string number(long long value) {
  return std::to_string(value);
}

// Pieces appended one by one: GCC warns falsely about "literal" + string&&.
template <class... Pieces>
std::string join(const Pieces&... pieces) {
  // The fold appends from left to right, so the pieces appear in argument order. Each must be
  // something std::string can append, which is why figures pass through number() first.
  std::string text;
  (text.append(pieces), ...);
  return text;
}

// There is no default label, so a compiler that checks switches over enumerations can point out a
// new code that has no text yet. The views refer to literals and stay valid for the whole run.
std::string_view english_text(ResultCode code) {
  switch (code) {
    case ResultCode::WARNING:
      return "the count is not a whole number: the length does not divide evenly";
    case ResultCode::NO_FILE_NAME:
      return "no file name given";
    case ResultCode::SOURCE_NOT_OPENED:
      return "cannot open or read the source file";
    case ResultCode::OUTPUT_NOT_OPENED:
      return "cannot create the intermediate file";
    case ResultCode::OUTPUT_NOT_WRITTEN:
      return "cannot write the intermediate file (disk full?)";
    case ResultCode::SAME_FILE:
      return "the intermediate file would be the source file itself";
    case ResultCode::NO_MEMORY:
      return "out of memory for the notes of a brace";
    case ResultCode::BAD_NOTE_IN_BRACE:
      return "a brace holds something other than notes";
    case ResultCode::TOO_FEW_NOTES:
      return "a brace needs at least two notes";
    case ResultCode::NO_COUNT_AFTER_SHARP:
      return "no count after '#'";
    case ResultCode::NUMBER_OVER_255:
      return "the number is greater than 255";
    case ResultCode::COUNT_BELOW_1:
      return "the count is less than 1";
    case ResultCode::FIELD_OVER_255:
      return "the delay or speed is greater than 255";
    case ResultCode::FIELD_BELOW_1:
      return "the delay or speed is less than 1";
    case ResultCode::DELAY_TOO_LONG:
      return "the delay is too long for the pitch bend";
    case ResultCode::SPEED_TOO_SLOW:
      return "the speed is too slow for the pitch bend";
    case ResultCode::RATE_TOO_LARGE:
      return "the pitch bend rate is greater than 127";
    case ResultCode::SHARE_BELOW_1:
      return "some notes get a count of less than 1";
    case ResultCode::BAD_HEX:
      return "bad hexadecimal value";
    // Not a diagnostic: it shares the empty text below with any value that has no case.
    case ResultCode::OK:
      break;
  }
  return {};
}

// Plain text, tied to nothing in the code: a changed option, default or exit status must be
// changed here by hand as well.
constexpr std::string_view kUsage =
    "Usage: vodiv-check [OPTION]... FILE...\n"
    "Convert each MML source in memory as 'vodiv -S' does, writing no intermediate\n"
    "file and running no compiler, and print what was found on standard output,\n"
    "one line per diagnostic, in a form that editors can jump to.\n"
    "\n"
    "      --format=FORMAT  gnu (the default): FILE:LINE:COLUMN: error: MESSAGE [CODE]\n"
    "                       json: one JSON object per line\n"
    "      --explain        report every expanded brace construct too, with the\n"
    "                       figures of its bend or of its shares\n"
    "      --lang=LANG      ja or en: the language of the messages; by default\n"
    "                       ja when LC_ALL, LC_MESSAGES or LANG begins with ja\n"
    "      --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "Exit status: 0 when no file has a diagnostic, 1 when there are only warnings,\n"
    "2 when any file has an error or the command line is wrong.\n";

}  // namespace

// The whole note count matters to one English message only and is ignored for the others; in
// Japanese it is handed on to error_text for every code.
std::string check_message(ResultCode code, int whole_note_count, MessageLanguage language) {
  if (language == MessageLanguage::JAPANESE) {
    // Only this branch converts: the English texts are ASCII, which is already UTF-8.
    return shift_jis_to_utf8_replacing(error_text(code, whole_note_count));
  }
  // A whole note count of 192 gives "the count is less than 1 (C192)".
  if (code == ResultCode::COUNT_BELOW_1) {
    return join(english_text(code), " (C", number(whole_note_count), ")");
  }
  return std::string(english_text(code));
}

std::string_view check_usage_text() {
  return kUsage;
}

std::string check_version_text(std::string_view version) {
  return join("vodiv-check (VODIV) ", version, "\n");
}

std::string unknown_option_text(std::string_view option) {
  return join("vodiv-check: unrecognized option '", option, "'\n");
}

std::string missing_argument_text(std::string_view option) {
  return join("vodiv-check: option '", option, "' requires an argument\n");
}

std::string unwanted_argument_text(std::string_view option) {
  return join("vodiv-check: option '", option, "' doesn't allow an argument\n");
}

// The value is printed before the option, the reverse of the parameter order: "--lang", "fr" and
// "ja, en" give "invalid argument 'fr' for '--lang' (valid: ja, en)".
std::string invalid_argument_text(std::string_view option, std::string_view value,
                                  std::string_view valid) {
  return join("vodiv-check: invalid argument '", value, "' for '", option, "' (valid: ", valid,
              ")\n");
}

std::string_view no_file_text() {
  return "vodiv-check: no file given\n";
}

std::string_view try_help_text() {
  return "Try 'vodiv-check --help' for more information.\n";
}

// The length wordings end without a line feed, unlike the complaints above, so that they can serve
// as the `length` that the functions below build on.
std::string default_length_words(int clocks) {
  return join("default length ", number(clocks), " clocks");
}

// The quotient is printed as passed: 192, 4 and 48 give "192 / 4 = 48 clocks".
std::string divided_length_words(int whole_note_count, int number_written, int clocks) {
  return join(number(whole_note_count), " / ", number(number_written), " = ", number(clocks),
              " clocks");
}

// A count after '#' is already in clocks, so one number fills both sides: "#30 = 30 clocks".
std::string count_length_words(int number_written) {
  return join("#", number(number_written), " = ", number(number_written), " clocks");
}

// `length` words the undotted length, while `clocks` is the total with the dots: "192 / 4 = 48
// clocks", one dot and 72 give "192 / 4 = 48 clocks + 1 dot = 72 clocks".
std::string dotted_length_words(std::string_view length, size_t dots, int clocks) {
  return join(length, " + ", number(static_cast<long long>(dots)), dots == 1 ? " dot" : " dots",
              " = ", number(clocks), " clocks");
}

namespace {

// 48 clocks, delay 8, speed 4 and 10 steps read "over (48 - delay 8) / speed 4 = 10 steps".
std::string steps_words(int clocks, int delay, int speed, int steps) {
  return join("over (", number(clocks), " - delay ", number(delay), ") / speed ", number(speed),
              " = ", number(steps), " steps");
}

// The "+ 1" is fixed text, so `rate` must already include it. The division is one of whole
// numbers: 128 over 10 steps is 12, and the rate to pass is 13.
std::string rate_words(int64_t distance, int steps, int rate) {
  return join("rate ", number(distance), " / ", number(steps), " + 1 = ", number(rate));
}

}  // namespace

std::string semitone_bend_words(std::string_view length, int semitones, int64_t distance,
                                int clocks, int delay, int speed, int steps, int rate) {
  // The conditional ends at the comma, so it picks one piece and the distance is the next. Only
  // exactly 1 takes the singular; 0 and negative values take the plural.
  return join(length, "; ", number(semitones),
              semitones == 1 ? " semitone = " : " semitones = ", number(distance), " units ",
              steps_words(clocks, delay, speed, steps), ": ", rate_words(distance, steps, rate));
}

// The distance should be lower_period minus upper_period, as 400 - 300 = 100. It is positive when
// lower_period belongs to the lower tone, since a lower pitch has the longer period.
std::string period_bend_words(std::string_view length, int64_t lower_period, int64_t upper_period,
                              int64_t distance, int clocks, int delay, int speed, int steps,
                              int rate) {
  return join(length, "; tone periods ", number(lower_period), " - ", number(upper_period), " = ",
              number(distance), " ", steps_words(clocks, delay, speed, steps), ": ",
              rate_words(distance, steps, rate));
}

// The figures should satisfy clocks = base * notes + remainder: 50 clocks for 4 notes is 12
// remainder 2. `shares` arrives already worded and is not checked against them.
std::string continuous_words(std::string_view length, size_t notes, int clocks, size_t base,
                             size_t remainder, std::string_view shares) {
  const auto n = static_cast<long long>(notes);
  return join(length, " shared by ", number(n), " notes: ", number(clocks), " / ", number(n), " = ",
              number(static_cast<long long>(base)), " remainder ",
              number(static_cast<long long>(remainder)), "; shares ", shares);
}

}  // namespace vodiv
