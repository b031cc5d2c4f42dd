#include "driver/banner.h"

#include "diag/messages.h"

namespace vodiv {

void print_banner(const Console& out) {
  write_own_text(out, banner_text());
  write_own_text(out, "\n");
}

void print_usage(const Console& out) {
  write_own_text(out, usage_text());
  write_own_text(out, "\n");
}

}  // namespace vodiv
