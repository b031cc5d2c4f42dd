#include "check/options.h"

#include <array>

namespace vodiv {

namespace {

enum class OptionName : uint8_t { FORMAT, EXPLAIN, LANG, HELP, VERSION };

struct OptionForm {
  std::string_view name;
  OptionName option;
  bool takes_value;
};

constexpr std::array<OptionForm, 5> kOptions = {{
    {"format", OptionName::FORMAT, true},
    {"explain", OptionName::EXPLAIN, false},
    {"lang", OptionName::LANG, true},
    {"help", OptionName::HELP, false},
    {"version", OptionName::VERSION, false},
}};

// The option a name stands for: itself, or the one option it begins.
const OptionForm* find_option(std::string_view name) {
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

bool take_value(const OptionForm& form, std::string_view value, CheckOptions& options) {
  std::string option = "--";
  option += form.name;
  if (form.option == OptionName::FORMAT) {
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
      if (form->option == OptionName::EXPLAIN) {
        options.explain = true;
        continue;
      }
      (form->option == OptionName::HELP ? options.help : options.version) = true;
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
    if (!take_value(*form, value, options)) {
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
