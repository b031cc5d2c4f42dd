#pragma once

#include <string>

#include "check/check_file.h"
#include "check/options.h"

namespace vodiv {

// Every item of the file, one line each, in the GNU form
// (FILE:LINE:COLUMN: error: MESSAGE [CODE]) or as JSON Lines. Columns are
// 1-based there. Expansions are shown as they were kept.
std::string format_gnu(const CheckedFile& file, MessageLanguage language);
std::string format_json(const CheckedFile& file, MessageLanguage language);

}  // namespace vodiv
