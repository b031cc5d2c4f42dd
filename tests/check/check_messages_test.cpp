// The messages of vodiv-check: the conversion's texts in the language asked
// for, always as UTF-8.
#include "check/check_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace vodiv {
namespace {

// Compares complete texts, so a wrong encoding, a lost count or the wrong language all fail alike.
TEST(CheckMessages, JapaneseIsTurnedIntoUtf8AndEnglishIsKept) {
  struct Case {
    ResultCode code;
    MessageLanguage language;
    std::string text;
  };
  // The 72 passed below shows up only in COUNT_BELOW_1, as (C72); the other texts must come out
  // without it.
  const Case cases[] = {
      {ResultCode::WARNING, MessageLanguage::JAPANESE, "カウント数が整数値ではありません"},
      {ResultCode::COUNT_BELOW_1, MessageLanguage::JAPANESE, "カウント数が 1 を下回ります (C72)"},
      {ResultCode::COUNT_BELOW_1, MessageLanguage::ENGLISH, "the count is less than 1 (C72)"},
      {ResultCode::BAD_NOTE_IN_BRACE, MessageLanguage::JAPANESE, "{} 中に規定外の音符があります"},
      {ResultCode::BAD_HEX, MessageLanguage::JAPANESE, "16進表記の値が異常です"},
      {ResultCode::BAD_HEX, MessageLanguage::ENGLISH, "bad hexadecimal value"},
  };
  for (const Case& test : cases) {
    // The code number is added to a failure because the cases have no names.
    EXPECT_EQ(check_message(test.code, 72, test.language), test.text) << code_number(test.code);
  }
}

}  // namespace
}  // namespace vodiv
