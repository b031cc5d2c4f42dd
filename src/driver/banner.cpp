/*
 * Writes the banner or usage text plus one line break, passing back write_own_text's success or
 * failure.
 */
#include "driver/banner.h"

#include <string>

#include "diag/diagnostics.h"
#include "diag/messages.h"

namespace vodiv {

bool print_banner(const Console& out) {
  return write_own_text(out, std::string(banner_text()) + "\n");
}

bool print_usage(const Console& out) {
  return write_own_text(out, std::string(usage_text()) + "\n");
}

}  // namespace vodiv
