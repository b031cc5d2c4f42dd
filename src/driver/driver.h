#pragma once

#include <string_view>
#include <vector>

#include "host/console.h"

namespace vodiv {

// The whole run from banner to result; the exit code is its low 8 bits.
int run_driver(const std::vector<std::string_view>& arguments, const Console& out,
               const Console& err);

}  // namespace vodiv
