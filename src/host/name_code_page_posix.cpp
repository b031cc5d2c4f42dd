#include <langinfo.h>
#include <strings.h>

#include <initializer_list>

#include "host/name_code_page.h"

namespace vodiv {

NameCodePage file_name_code_page() {
  // The character type of the locale as the program has set it up: vodiv
  // takes it from the environment at its start, a program that never sets
  // it is in the C locale and reads names byte by byte.
  const char* codeset = nl_langinfo(CODESET);
  for (const char* shift_jis : {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "CP932", "WINDOWS-31J"}) {
    if (strcasecmp(codeset, shift_jis) == 0) {
      return NameCodePage::CP932;
    }
  }
  return NameCodePage::BYTEWISE;
}

}  // namespace vodiv
