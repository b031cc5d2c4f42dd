// The version text of the language server, with the lines GNU tools print
// after the version.
#include "lsp/features/lsp_messages.h"

#include <gtest/gtest.h>

namespace vodiv {
namespace {

TEST(LspMessages, VersionCarriesCopyrightAndLicence) {
  EXPECT_EQ(lsp_version_text("1.2.3"),
            "vodiv-lsp (VODIV) 1.2.3\n"
            "Copyright (C) 2026 the VODIV authors.\n"
            "License MIT: The MIT License <https://opensource.org/licenses/MIT>.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");
}

}  // namespace
}  // namespace vodiv
