#include "check/run_check.h"

#include <string>

#include "check/check_file.h"
#include "check/format.h"
#include "check/options.h"

namespace vodiv {

namespace {

constexpr int kNothingFound = 0;
constexpr int kWarningsOnly = 1;
constexpr int kErrors = 2;

}  // namespace

int run_check(const std::vector<std::string_view>& arguments, MessageLanguage locale_language,
              std::string_view version, ByteSink& out, ByteSink& err) {
  const CheckOptions options = read_check_options(arguments);
  if (options.help) {
    out.write(check_usage_text());
    return kNothingFound;
  }
  if (options.version) {
    out.write(check_version_text(version));
    return kNothingFound;
  }
  if (!options.usage_error.empty()) {
    std::string text = options.usage_error;
    text += try_help_text();
    err.write(text);
    return kErrors;
  }
  const MessageLanguage language = options.language.value_or(locale_language);
  int status = kNothingFound;
  for (const std::string& name : options.files) {
    const CheckedFile file = check_file(name, options.explain);
    // One write for each file, so the lines of two runs never interleave.
    out.write(options.format == OutputFormat::GNU ? format_gnu(file, language)
                                                  : format_json(file, language));
    if (has_error(file)) {
      status = kErrors;
    } else if (has_warning(file) && status == kNothingFound) {
      status = kWarningsOnly;
    }
  }
  return status;
}

}  // namespace vodiv
