#include "check/options.h"

#include <array>

namespace vodiv {

namespace {

enum class OptionName : uint8_t { FORMAT, EXPLAIN, LANG, HELP, VERSION };

struct OptionSpec {
  std::string_view name;
  OptionName option;
  bool takes_value;
};

constexpr std::array<OptionSpec, 5> kOptions = {{
    {"format", OptionName::FORMAT, true},
    {"explain", OptionName::EXPLAIN, false},
    {"lang", OptionName::LANG, true},
    {"help", OptionName::HELP, false},
    {"version", OptionName::VERSION, false},
}};

// The option a name stands for: itself, or the one option it begins.
const OptionSpec* find_option(std::string_view name) {
  const OptionSpec* found = nullptr;
  for (const OptionSpec& spec : kOptions) {
    if (spec.name == name) {
      return &spec;
    }
    if (!name.empty() && spec.name.starts_with(name)) {
      if (found != nullptr) {
        return nullptr;  // more than one: no option is meant
      }
      found = &spec;
    }
  }
  return found;
}

bool take_value(const OptionSpec& spec, std::string_view value, CheckOptions& options) {
  std::string option = "--";
  option += spec.name;
  if (spec.option == OptionName::FORMAT) {
    if (value == "gnu" || value == "json") {
      options.format = value == "gnu" ? OutputFormat::GNU : OutputFormat::JSON;
      return true;
    }
    options.usage_error = invalid_argument_text(option, value, "gnu, json");
    return false;
  }
  if (value == "ja" || value == "en") {
    options.language = value == "ja" ? MessageLanguage::JAPANESE : MessageLanguage::ENGLISH;
    return true;
  }
  options.usage_error = invalid_argument_text(option, value, "ja, en");
  return false;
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
    const std::string_view name =
        argument.substr(2, equals == std::string_view::npos ? std::string_view::npos : equals - 2);
    const OptionSpec* spec = find_option(name);
    if (spec == nullptr) {
      options.usage_error = unknown_option_text(argument.substr(0, equals));
      return options;
    }
    std::string full_name = "--";
    full_name += spec->name;
    if (!spec->takes_value) {
      if (equals != std::string_view::npos) {
        options.usage_error = unwanted_argument_text(full_name);
        return options;
      }
      if (spec->option == OptionName::EXPLAIN) {
        options.explain = true;
        continue;
      }
      (spec->option == OptionName::HELP ? options.help : options.version) = true;
      return options;
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (index + 1 < arguments.size()) {
      value = arguments[++index];
    } else {
      options.usage_error = missing_argument_text(full_name);
      return options;
    }
    if (!take_value(*spec, value, options)) {
      return options;
    }
  }
  if (options.files.empty()) {
    options.usage_error = std::string(no_file_text());
  }
  return options;
}

MessageLanguage language_from_locale(const char* lc_all, const char* lc_messages,
                                     const char* lang) {
  for (const char* value : {lc_all, lc_messages, lang}) {
    if (value != nullptr && *value != '\0') {
      return std::string_view(value).starts_with("ja") ? MessageLanguage::JAPANESE
                                                       : MessageLanguage::ENGLISH;
    }
  }
  return MessageLanguage::ENGLISH;
}

}  // namespace vodiv
