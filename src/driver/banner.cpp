/*
 * Prints the banner and the usage text through write_own_text, each with one more line break
 * added.
 */
#include "driver/banner.h"

#include <string>

#include "diag/diagnostics.h"
#include "diag/messages.h"

namespace vodiv {

void print_banner(const Console& out) {
  write_own_text(out, std::string(banner_text()) + "\n");
}

void print_usage(const Console& out) {
  write_own_text(out, std::string(usage_text()) + "\n");
}

}  // namespace vodiv
