#include "check/run_check.h"

#include <optional>
#include <string>
#include <vector>

#include "check/options.h"
#include "check/page_html.h"
#include "check/report_file.h"

namespace vodiv {

namespace {

constexpr int kNothingFound = 0;
constexpr int kWarningsOnly = 1;
constexpr int kErrors = 2;

// Every file in turn, until the output refuses a write; the status of what
// was found, or nothing once a write failed.
std::optional<int> report_files(const CheckOptions& options, MessageLanguage language,
                                ByteSink& out) {
  const ReportRequest request{options.format,     language,         options.explain,
                              options.max_errors, options.tab_stop, options.stdin_name};
  const bool page = options.format == OutputFormat::HTML;
  if (page) {
    std::vector<std::string> names;
    for (const std::string& argument : options.files) {
      names.emplace_back(reported_name(argument, file_check(request)));
    }
    if (!out.write(page_head(names, language, options.tab_stop))) {
      return std::nullopt;
    }
  }
  int status = kNothingFound;
  for (size_t idx = 0; idx < options.files.size(); ++idx) {
    const std::string& name = options.files[idx];
    const FileOutcome outcome =
        page ? report_page_file(name, request, idx + 1, out) : report_file(name, request, out);
    if (!outcome.written) {
      return std::nullopt;
    }
    if (outcome.errors) {
      status = kErrors;
    } else if (outcome.warnings && status == kNothingFound) {
      status = kWarningsOnly;
    }
  }
  if (page && !out.write(page_tail())) {
    return std::nullopt;
  }
  return status;
}

// What the run writes on standard output, and its status; nothing once a
// write failed.
std::optional<int> write_output(const CheckOptions& options, MessageLanguage locale_language,
                                std::string_view version, ByteSink& out) {
  if (options.help) {
    return out.write(check_usage_text()) ? std::optional<int>(kNothingFound) : std::nullopt;
  }
  if (options.version) {
    return out.write(check_version_text(version)) ? std::optional<int>(kNothingFound)
                                                  : std::nullopt;
  }
  return report_files(options, options.language.value_or(locale_language), out);
}

}  // namespace

int run_check(const std::vector<std::string_view>& arguments, MessageLanguage locale_language,
              std::string_view version, ByteSink& out, ByteSink& err) {
  const CheckOptions options = read_check_options(arguments);
  if (!options.usage_error.empty()) {
    std::string text = options.usage_error;
    text += try_help_text();
    err.write(text);
    return kErrors;
  }
  const std::optional<int> status = write_output(options, locale_language, version, out);
  // Output that is lost is a failed run, whatever was found; so is a
  // failure to close, where the last write may be refused.
  const bool finished = out.finish();
  if (!status || !finished) {
    err.write(write_error_text(out.error_number()));
    return kErrors;
  }
  return *status;
}

}  // namespace vodiv
