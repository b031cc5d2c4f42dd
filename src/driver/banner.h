#pragma once

#include "host/console.h"

namespace vodiv {

// The banner and a line break: it ends in an empty line. False when it could
// not be written.
bool print_banner(const Console& out);

// The usage text and a line break; false when it could not be written.
bool print_usage(const Console& out);

}  // namespace vodiv
