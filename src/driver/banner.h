#pragma once

#include "host/console.h"

namespace vodiv {

// The banner and a line break: it ends in an empty line.
void print_banner(const Console& out);

// The usage text and a line break.
void print_usage(const Console& out);

}  // namespace vodiv
