#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "host/name_code_page.h"

namespace vodiv {

NameCodePage file_name_code_page() {
  // Names reach the tool, and the system, in the ANSI code page.
  return GetACP() == 932 ? NameCodePage::CP932 : NameCodePage::BYTEWISE;
}

}  // namespace vodiv
