/*
 * Checks that UTF-8 text comes out as Shift_JIS bytes, its carriage return kept.
 */
#include "lsp/document/document_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vodiv {
namespace {

TEST(DocumentText, HoldsTheTextAsTheFileWould) {
  EXPECT_EQ(DocumentText("'A 日\r\n").shift_jis(), "'A \x93\xFA\r\n");
}

}  // namespace
}  // namespace vodiv
