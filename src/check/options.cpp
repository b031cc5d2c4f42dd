/*
 * Turns the command line into a CheckOptions, and picks the message language from locale
 * variables. The reader walks the arguments once, left to right: a file name is stored, an option
 * is looked up in a table by its name or an unambiguous beginning of it, and its value or flag
 * goes straight into the options. The first mistake fills usage_error and ends the walk, so
 * whatever was read before it stays set, and the caller has to look at usage_error before using
 * the rest.
 */
#include "check/options.h"

#include <array>
#include <cstdint>
#include <utility>

namespace vodiv {

namespace {

enum class OptionName : uint8_t {
  FORMAT,
  EXPLAIN,
  MAX_ERRORS,
  FIRST_ERROR,
  LANG,
  TABSTOP,
  STDIN_FILENAME,
  HELP,
  VERSION
};

struct OptionForm {
  std::string_view name;
  OptionName option;
  bool takes_value;
};

constexpr std::pair<std::string_view, OutputFormat> kFormats[] = {
    {"gnu", OutputFormat::GNU}, {"json", OutputFormat::JSON}, {"html", OutputFormat::HTML}};

// A wider tab would be no tab that an editor sets.
constexpr uint64_t kWidestTab = 1000;

constexpr std::array<OptionForm, 9> kOptions = {{
    {"format", OptionName::FORMAT, true},
    {"explain", OptionName::EXPLAIN, false},
    {"max-errors", OptionName::MAX_ERRORS, true},
    {"first-error", OptionName::FIRST_ERROR, false},
    {"lang", OptionName::LANG, true},
    {"tabstop", OptionName::TABSTOP, true},
    {"stdin-filename", OptionName::STDIN_FILENAME, true},
    {"help", OptionName::HELP, false},
    {"version", OptionName::VERSION, false},
}};

// The option a name stands for: itself, or the one option it begins.
const OptionForm* find_option(std::string_view name) {
  // For example, "fo" gives format, but "f" begins both format and first-error and gives none. An
  // exact name returns at once, so it would win even over a longer name that it begins.
  const OptionForm* found = nullptr;
  for (const OptionForm& form : kOptions) {
    if (form.name == name) {
      return &form;
    }
    if (!name.empty() && form.name.starts_with(name)) {
      if (found != nullptr) {
        return nullptr;  // more than one: no option is meant
      }
      found = &form;
    }
  }
  return found;
}

// A count in decimal digits, as large as it fits.
bool read_count(std::string_view value, uint64_t& count) {
  if (value.empty()) {
    return false;
  }
  count = 0;
  for (const char digit : value) {
    // The bound is tested before the multiplication: a count that passes can be multiplied by ten
    // and take a 9 without wrapping round.
    if (digit < '0' || digit > '9' || count > (UINT64_MAX - 9) / 10) {
      return false;
    }
    count = count * 10 + static_cast<uint64_t>(digit - '0');
  }
  return true;
}

// A value that is a count: --max-errors or --tabstop.
bool take_count(OptionName option, std::string_view value, CheckOptions& options) {
  uint64_t count = 0;
  if (option == OptionName::MAX_ERRORS) {
    // The count goes straight into the options, so after a refused value such as "12x" max_errors
    // holds 12; usage_error is what tells.
    if (read_count(value, options.max_errors)) {
      return true;
    }
    options.usage_error =
        invalid_argument_text("--max-errors", value, "a count of errors, 0 for no limit");
    return false;
  }
  if (read_count(value, count) && count >= 1 && count <= kWidestTab) {
    options.tab_stop = static_cast<size_t>(count);
    return true;
  }
  options.usage_error = invalid_argument_text("--tabstop", value, "a width from 1 to 1000");
  return false;
}

bool take_value(const OptionForm& form, std::string_view value, CheckOptions& options) {
  std::string option = "--";
  option += form.name;
  if (form.option == OptionName::MAX_ERRORS || form.option == OptionName::TABSTOP) {
    return take_count(form.option, value, options);
  }
  if (form.option == OptionName::STDIN_FILENAME) {
    options.stdin_name = value;
    return true;
  }
  if (form.option == OptionName::FORMAT) {
    for (const auto& [word, format] : kFormats) {
      if (value == word) {
        options.format = format;
        return true;
      }
    }
    options.usage_error = invalid_argument_text(option, value, "gnu, json, html");
    return false;
  }
  // By elimination this is --lang; a new option with a value needs its own branch above, or its
  // value would be read as a language.
  if (value == "ja" || value == "en") {
    options.language = value == "ja" ? MessageLanguage::JAPANESE : MessageLanguage::ENGLISH;
    return true;
  }
  options.usage_error = invalid_argument_text(option, value, "ja, en");
  return false;
}

// An option without a value; true when it ends the reading.
bool take_flag(const OptionForm& form, CheckOptions& options) {
  switch (form.option) {
    case OptionName::EXPLAIN:
      options.explain = true;
      return false;
    case OptionName::FIRST_ERROR:
      // The same field as --max-errors, so of the two the later one on the command line counts.
      options.max_errors = 1;
      return false;
    case OptionName::HELP:
      options.help = true;
      return true;
    default:
      options.version = true;
      return true;
  }
}

}  // namespace

CheckOptions read_check_options(const std::vector<std::string_view>& arguments) {
  CheckOptions options;
  bool options_ended = false;
  for (size_t index = 0; index < arguments.size(); ++index) {
    const std::string_view argument = arguments[index];
    if (options_ended || argument == "-" || !argument.starts_with('-')) {
      options.files.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    if (!argument.starts_with("--")) {
      options.usage_error = unknown_option_text(argument);
      return options;
    }
    const size_t equals = argument.find('=');
    // In "--format=json" the '=' is at 8, so the name is the 6 characters from 2. The argument
    // begins with "--", so equals - 2 cannot wrap.
    const std::string_view name =
        argument.substr(2, equals == std::string_view::npos ? std::string_view::npos : equals - 2);
    const OptionForm* form = find_option(name);
    if (form == nullptr) {
      options.usage_error = unknown_option_text(argument.substr(0, equals));
      return options;
    }
    std::string full_name = "--";
    full_name += form->name;
    if (!form->takes_value) {
      if (equals != std::string_view::npos) {
        options.usage_error = unwanted_argument_text(full_name);
        return options;
      }
      if (take_flag(*form, options)) {
        return options;
      }
      continue;
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (index + 1 < arguments.size()) {
      // The next argument is the value whatever it looks like, even "--" or another option; the
      // step of index keeps it from being read again.
      value = arguments[++index];
    } else {
      options.usage_error = missing_argument_text(full_name);
      return options;
    }
    if (!take_value(*form, value, options)) {
      return options;
    }
  }
  // --help and --version have returned by now, so they need no file.
  if (options.files.empty()) {
    options.usage_error = std::string(no_file_text());
  }
  return options;
}

MessageLanguage language_from_locale(const char* lc_all, const char* lc_messages,
                                     const char* lang) {
  for (const char* value : {lc_all, lc_messages, lang}) {
    // LC_ALL=C with LANG=ja_JP.UTF-8 gives English: the first value that is set and not empty
    // decides, and later ones are not looked at.
    if (value != nullptr && *value != '\0') {
      return std::string_view(value).starts_with("ja") ? MessageLanguage::JAPANESE
                                                       : MessageLanguage::ENGLISH;
    }
  }
  return MessageLanguage::ENGLISH;
}

}  // namespace vodiv
