/*
 * Builds the wording of vodiv-check: help and version text, command-line faults, the message for a
 * result code and the phrases that explain an expanded construct. The functions print nothing and
 * return text for the caller to place. An explanation grows in stages: a length function makes a
 * phrase, dotted_length_words may extend it, and a bend or continuous function puts it in front of
 * figures that arrive already worked out.
 */
#include "check/check_messages.h"

#include <cstring>

#include "diag/text_pieces.h"
#include "host/charset.h"

namespace vodiv {

namespace {

// Adjacent literals join into one text, so a new line needs its own \n. Descriptions start in
// column 24; an option too long for that, such as --stdin-filename=NAME, has its description on
// the next line.
constexpr std::string_view kUsage =
    "Usage: vodiv-check [OPTION]... FILE...\n"
    "Convert each MML source in memory as 'vodiv -S' does, writing no intermediate\n"
    "file and running no compiler, and print what was found on standard output,\n"
    "one line per diagnostic, in a form that editors can jump to. A FILE of -\n"
    "is standard input.\n"
    "\n"
    "      --format=FORMAT  gnu (the default): FILE:LINE:COLUMN: error: MESSAGE [CODE]\n"
    "                       json: one JSON object per line\n"
    "                       html: one self-contained page of the songs, with a\n"
    "                       card and a picture for every kind of expanded\n"
    "                       construct\n"
    "      --explain        report every expanded brace construct too, with the\n"
    "                       figures of its bend or of its shares\n"
    "      --max-errors=N   stop checking a file after N errors (0, the default:\n"
    "                       no limit); after an error the rest of its line is left\n"
    "      --first-error    stop at a file's first error, as vodiv does\n"
    "      --lang=LANG      ja or en: the language of the messages; by default\n"
    "                       ja when LC_ALL, LC_MESSAGES or LANG begins with ja\n"
    "      --tabstop=N      tabs stop at every Nth screen column (default 8)\n"
    "      --stdin-filename=NAME\n"
    "                       the file that standard input (-) stands for: the\n"
    "                       name reported, and the source of the intermediate\n"
    "                       file that vodiv would refuse to write over it\n"
    "      --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "Exit status: 0 when no file has a diagnostic, 1 when there are only warnings,\n"
    "2 when any file has an error or the command line is wrong.\n";

// As GNU tools print it after the version line.
constexpr std::string_view kCopyright =
    "Copyright (C) 2026 the VODIV authors.\n"
    "License MIT: The MIT License <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace

// Japanese text arrives in Shift_JIS and becomes UTF-8 here, so callers must not convert it a
// second time; English text is returned as it is.
std::string check_message(ResultCode code, int whole_note_count, MessageLanguage language) {
  const std::string text = error_text(code, whole_note_count, language);
  return language == MessageLanguage::JAPANESE ? shift_jis_to_utf8_replacing(text) : text;
}

std::string_view check_usage_text() {
  return kUsage;
}

std::string_view copyright_text() {
  return kCopyright;
}

std::string check_version_text(std::string_view version) {
  return join("vodiv-check (VODIV) ", version, "\n", kCopyright);
}

// An error_number of 0 means the cause is not known. Otherwise the result of strerror is copied
// into the returned string at once, since a later call may overwrite its buffer.
std::string write_error_text(int error_number) {
  if (error_number == 0) {
    return "vodiv-check: write error\n";
  }
  return join("vodiv-check: write error: ", std::strerror(error_number), "\n");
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

// The text names the value before the option, the reverse of the parameter order; all three are
// string views, so the compiler cannot notice a swap.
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

std::string default_length_words(int clocks) {
  return join("default length ", number(clocks), " clocks");
}

// The quotient is passed in, not computed here: 192, 4 and 48 give "192 / 4 = 48 clocks".
std::string divided_length_words(int whole_note_count, int number_written, int clocks) {
  return join(number(whole_note_count), " / ", number(number_written), " = ", number(clocks),
              " clocks");
}

// The number after # is already in clocks, so it stands on both sides: 30 gives "#30 = 30 clocks".
std::string count_length_words(int number_written) {
  return join("#", number(number_written), " = ", number(number_written), " clocks");
}

// `length` is a finished phrase that ends in the undotted clocks, while suffix.count is the total
// with the dots: "192 / 4 = 48 clocks" with one dot and a count of 72 becomes "192 / 4 = 48 clocks
// + 1 dot = 72 clocks".
std::string dotted_length_words(std::string_view length, const BraceSuffix& suffix) {
  return join(length, " + ", number(suffix.dots), suffix.dots == 1 ? " dot" : " dots", " = ",
              number(suffix.count), " clocks");
}

namespace {

// Count 48, delay 1, speed 1 and 47 steps read "over (48 - delay 1) / speed 1 = 47 steps".
std::string steps_words(const BraceSuffix& suffix, const BendFigures& bend) {
  return join("over (", number(suffix.count), " - delay ", number(suffix.delay), ") / speed ",
              number(suffix.speed), " = ", number(bend.steps), " steps");
}

// The 1 is added after the division: distance 94 over 47 steps reads "rate 94 / 47 + 1 = 3".
std::string rate_words(const BendFigures& bend) {
  return join("rate ", number(bend.distance), " / ", number(bend.steps),
              " + 1 = ", number(bend.rate));
}

}  // namespace

std::string semitone_bend_words(std::string_view length, const BraceSuffix& suffix,
                                const BendFigures& bend) {
  return join(length, "; ", number(bend.semitones),
              bend.semitones == 1 ? " semitone = " : " semitones = ", number(bend.distance),
              " units ", steps_words(suffix, bend), ": ", rate_words(bend));
}

// The periods are shown as a subtraction with lower_period first, and the distance has no unit
// after it, unlike in the semitone form.
std::string period_bend_words(std::string_view length, const BraceSuffix& suffix,
                              const BendFigures& bend) {
  return join(length, "; tone periods ", number(bend.lower_period), " - ",
              number(bend.upper_period), " = ", number(bend.distance), " ",
              steps_words(suffix, bend), ": ", rate_words(bend));
}

// Twenty clocks and 3 sharing tokens read "20 / 3 = 6 remainder 2"; the shares that follow keep
// the order of the explanation, which shows where the remainder went.
std::string continuous_words(std::string_view length, const BraceExplanation& explanation) {
  std::string shares;
  for (size_t share : explanation.shares) {
    if (!shares.empty()) {
      shares += ' ';
    }
    shares += number(share);
  }
  const std::string notes = number(explanation.sharing_tokens);
  return join(length, " shared by ", notes, " notes: ", number(explanation.suffix.count), " / ",
              notes, " = ", number(explanation.split.base), " remainder ",
              number(explanation.split.remainder), "; shares ", shares);
}

}  // namespace vodiv
