/*
 * Pins how a list of command-line words is turned into a CheckOptions: the tests pass words to
 * read and compare the fields or the exact usage message that come back. Two tables hold the forms
 * that are accepted and those that are refused; further tests take tab stops, the name for
 * standard input, and the options that end the reading early. The last test calls
 * language_from_locale directly, which takes its three candidates as parameters, so the process's
 * own environment need not be changed.
 */
#include "check/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vodiv {
namespace {

// The list has no program name in front: its first word is already an option or a file.
CheckOptions read(const std::vector<std::string_view>& arguments) {
  return read_check_options(arguments);
}

TEST(CheckOptions, LongOptionsInTheirGnuForms) {
  struct Case {
    std::vector<std::string_view> arguments;
    OutputFormat format;
    bool explain;
    std::optional<MessageLanguage> language;
    std::vector<std::string> files;
  };
  // A shortened name is enough: "--form" is taken as --format and "--ex" as --explain. Options may
  // follow files, and the later of two formats wins, so json then gnu gives GNU.
  const Case cases[] = {
      {{"a.upi"}, OutputFormat::GNU, false, std::nullopt, {"a.upi"}},
      {{"--format=json", "a.upi", "b.upi"},
       OutputFormat::JSON,
       false,
       std::nullopt,
       {"a.upi", "b.upi"}},
      {{"--format", "json", "a.upi"}, OutputFormat::JSON, false, std::nullopt, {"a.upi"}},
      {{"a.upi", "--explain", "--lang=ja"},
       OutputFormat::GNU,
       true,
       MessageLanguage::JAPANESE,
       {"a.upi"}},
      {{"--lang", "en", "--form=gnu", "--ex", "a.upi"},
       OutputFormat::GNU,
       true,
       MessageLanguage::ENGLISH,
       {"a.upi"}},
      {{"--format=json", "--format=gnu", "a"}, OutputFormat::GNU, false, std::nullopt, {"a"}},
      // After "--" every argument is a file, and "-" is one anywhere.
      {{"--", "--explain", "-"}, OutputFormat::GNU, false, std::nullopt, {"--explain", "-"}},
  };
  for (const Case& test : cases) {
    // The first word labels a failure below, so each row needs at least one argument.
    const CheckOptions options = read(test.arguments);
    EXPECT_EQ(options.usage_error, "") << test.arguments[0];
    EXPECT_EQ(options.format, test.format) << test.arguments[0];
    EXPECT_EQ(options.explain, test.explain) << test.arguments[0];
    EXPECT_EQ(options.language, test.language) << test.arguments[0];
    EXPECT_EQ(options.files, test.files) << test.arguments[0];
  }
}

TEST(CheckOptions, UsageErrors) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string error;
  };
  // A message names the option without its value, so "--bogus=1" is reported as '--bogus'. In
  // "--=gnu" nothing stands before the equals sign, and that must not pass as a shortening of some
  // option.
  const Case cases[] = {
      {{}, "vodiv-check: no file given\n"},
      {{"--explain"}, "vodiv-check: no file given\n"},
      {{"--bogus", "a"}, "vodiv-check: unrecognized option '--bogus'\n"},
      {{"--bogus=1", "a"}, "vodiv-check: unrecognized option '--bogus'\n"},
      {{"-x", "a"}, "vodiv-check: unrecognized option '-x'\n"},
      {{"--", "a", "--e"}, ""},
      {{"--format=xml", "a"},
       "vodiv-check: invalid argument 'xml' for '--format' (valid: gnu, json, html)\n"},
      {{"--lang=fr", "a"}, "vodiv-check: invalid argument 'fr' for '--lang' (valid: ja, en)\n"},
      {{"a", "--format"}, "vodiv-check: option '--format' requires an argument\n"},
      {{"--explain=yes", "a"}, "vodiv-check: option '--explain' doesn't allow an argument\n"},
      {{"--=gnu", "a"}, "vodiv-check: unrecognized option '--'\n"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(read(test.arguments).usage_error, test.error);
  }
  // The "--" itself is dropped and does not become a file.
  EXPECT_EQ(read({"--", "a"}).files, std::vector<std::string>{"a"});
}

TEST(CheckOptions, TabStopAndTheNameOfStandardInput) {
  const CheckOptions plain = read({"-"});
  EXPECT_EQ(plain.tab_stop, 8u);
  EXPECT_EQ(plain.stdin_name, "");
  EXPECT_EQ(plain.files, std::vector<std::string>{"-"});
  // "--tab" and "--stdin" are shortened names too. "a b.upi" is consumed as an option's value,
  // which leaves "-" as the one file, and 1000, the top of the range, replaces the earlier 2.
  const CheckOptions given = read({"--tab=2", "--stdin", "a b.upi", "-", "--tabstop", "1000"});
  EXPECT_EQ(given.usage_error, "");
  EXPECT_EQ(given.tab_stop, 1000u);
  EXPECT_EQ(given.stdin_name, "a b.upi");
  EXPECT_EQ(given.files, std::vector<std::string>{"-"});
  // Twenty nines exceed what 64 bits can hold, so the number must be refused and not wrapped round
  // into the valid range.
  EXPECT_EQ(read({"--tabstop=99999999999999999999", "a"}).usage_error,
            "vodiv-check: invalid argument '99999999999999999999' for '--tabstop' (valid: a "
            "width from 1 to 1000)\n");
  EXPECT_EQ(read({"-", "--stdin-filename"}).usage_error,
            "vodiv-check: option '--stdin-filename' requires an argument\n");
}

TEST(CheckOptions, HelpAndVersionStopTheReading) {
  EXPECT_TRUE(read({"--help"}).help);
  // Reading ends at the help option, so the bad word after it is never judged; with the order
  // reversed below, the error is met first and is reported.
  EXPECT_TRUE(read({"--he", "--bogus"}).help);
  EXPECT_EQ(read({"--he", "--bogus"}).usage_error, "");
  EXPECT_TRUE(read({"a", "--version"}).version);
  EXPECT_EQ(read({"--bogus", "--help"}).usage_error,
            "vodiv-check: unrecognized option '--bogus'\n");
  EXPECT_TRUE(read({"--v"}).version);
}

TEST(CheckOptions, LanguageFollowsTheFirstLocaleVariableSet) {
  EXPECT_EQ(language_from_locale(nullptr, nullptr, nullptr), MessageLanguage::ENGLISH);
  EXPECT_EQ(language_from_locale(nullptr, nullptr, "ja_JP.UTF-8"), MessageLanguage::JAPANESE);
  EXPECT_EQ(language_from_locale("", "ja_JP.eucJP", "C"), MessageLanguage::JAPANESE);
  // The first value that is set decides alone: "C" gives English although both later ones name
  // Japanese.
  EXPECT_EQ(language_from_locale("C", "ja_JP.UTF-8", "ja_JP.UTF-8"), MessageLanguage::ENGLISH);
  EXPECT_EQ(language_from_locale("ja", nullptr, nullptr), MessageLanguage::JAPANESE);
  EXPECT_EQ(language_from_locale(nullptr, nullptr, "en_US.UTF-8"), MessageLanguage::ENGLISH);
}

}  // namespace
}  // namespace vodiv
