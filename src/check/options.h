#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/check_messages.h"

namespace vodiv {

enum class OutputFormat : uint8_t { GNU, JSON, HTML };

struct CheckOptions {
  OutputFormat format = OutputFormat::GNU;
  bool explain = false;
  uint64_t max_errors = 0;                  // per file; 0: no limit, 1: stop where vodiv stops
  std::optional<MessageLanguage> language;  // none: from the locale
  size_t tab_stop = 8;                      // the screen columns of a tab
  std::string stdin_name;                   // the file that "-" stands for; none: "-"
  bool help = false;
  bool version = false;
  std::vector<std::string> files;
  std::string usage_error;  // what is wrong with the command line, if anything
};

// GNU long options: --name=value or --name value, any unambiguous prefix of
// a name, "--" before names that begin with '-'; "-" is standard input.
// --help and --version end the reading where they stand.
CheckOptions read_check_options(const std::vector<std::string_view>& arguments);

// ja when the first of LC_ALL, LC_MESSAGES and LANG that is set and not
// empty begins with "ja"; en otherwise.
MessageLanguage language_from_locale(const char* lc_all, const char* lc_messages, const char* lang);

}  // namespace vodiv
