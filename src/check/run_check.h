#pragma once

#include <string_view>
#include <vector>

#include "check/check_messages.h"
#include "host/byte_io.h"

namespace vodiv {

// The whole run of vodiv-check: 0 when no file has a diagnostic, 1 when
// there are only warnings, 2 when any file has an error, the command line is
// wrong or `out` refused a write or its finish (named on `err`).
// locale_language is the default for --lang.
int run_check(const std::vector<std::string_view>& arguments, MessageLanguage locale_language,
              std::string_view version, ByteSink& out, ByteSink& err);

}  // namespace vodiv
