/*
 * Looks up the text of each result code in Shift_JIS and in English and compares it with a copy
 * written out here. The same table of cases drives both lookups: error_text, which takes a whole
 * note count, and message_text, which does not.
 */
#include "diag/messages.h"

#include <gtest/gtest.h>

#include <string>

#include "support/tool_texts.h"

namespace vodiv {
namespace {

// Every code with both of its texts: the Shift_JIS bytes vodiv writes and
// the English the companions offer. A row lost or crossed in the table shows
// here, since nothing checks the table against the codes when it compiles.
TEST(Messages, EveryCodeHasItsTextInBothLanguages) {
  // One row for each code. A new code needs a row here with both texts, or its lookup goes
  // unchecked.
  struct Case {
    ResultCode code;
    std::string shift_jis;
    std::string english;
  };
  const Case cases[] = {
      {ResultCode::WARNING, tool_text::k101,
       "the count is not a whole number: the length does not divide evenly"},
      {ResultCode::NO_FILE_NAME, tool_text::k102, "no file name given"},
      {ResultCode::SOURCE_NOT_OPENED, tool_text::k103, "cannot open or read the source file"},
      {ResultCode::OUTPUT_NOT_OPENED, tool_text::k104, "cannot create the intermediate file"},
      {ResultCode::OUTPUT_NOT_WRITTEN, tool_text::k105,
       "cannot write the intermediate file (disk full?)"},
      {ResultCode::SAME_FILE, tool_text::k106,
       "the intermediate file would be the source file itself"},
      {ResultCode::NO_MEMORY, tool_text::k107, "out of memory for the notes of a brace"},
      {ResultCode::BAD_NOTE_IN_BRACE, tool_text::k200, "a brace holds something other than notes"},
      {ResultCode::TOO_FEW_NOTES, tool_text::k201, "a brace needs at least two notes"},
      {ResultCode::NO_COUNT_AFTER_SHARP, tool_text::k202, "no count after '#'"},
      {ResultCode::NUMBER_OVER_255, tool_text::k203, "the number is greater than 255"},
      {ResultCode::COUNT_BELOW_1, tool_text::k204(96), "the count is less than 1 (C96)"},
      {ResultCode::FIELD_OVER_255, tool_text::k205, "the delay or speed is greater than 255"},
      {ResultCode::FIELD_BELOW_1, tool_text::k206, "the delay or speed is less than 1"},
      {ResultCode::DELAY_TOO_LONG, tool_text::k207, "the delay is too long for the pitch bend"},
      {ResultCode::SPEED_TOO_SLOW, tool_text::k208, "the speed is too slow for the pitch bend"},
      {ResultCode::RATE_TOO_LARGE, tool_text::k209, "the pitch bend rate is greater than 127"},
      {ResultCode::SHARE_BELOW_1, tool_text::k210, "some notes get a count of less than 1"},
      {ResultCode::BAD_HEX, tool_text::k211, "bad hexadecimal value"},
  };
  for (const Case& test : cases) {
    // Names the code in a failure, since all rows run in one loop.
    SCOPED_TRACE(code_number(test.code));
    // Without a language argument the lookup gives the Shift_JIS text. The count 96 is passed for
    // every code but shows only in the COUNT_BELOW_1 text, as "(C96)".
    EXPECT_EQ(error_text(test.code, 96), test.shift_jis);
    EXPECT_EQ(error_text(test.code, 96, MessageLanguage::ENGLISH), test.english);
    // This text has the count inside it, and message_text has no parameter to take one, so the row
    // is compared through error_text alone.
    if (test.code != ResultCode::COUNT_BELOW_1) {
      EXPECT_EQ(message_text(test.code), test.shift_jis);
      EXPECT_EQ(message_text(test.code, MessageLanguage::ENGLISH), test.english);
    }
  }
  // OK is no fault, so it yields an empty text in either language.
  EXPECT_EQ(message_text(ResultCode::OK), "");
  EXPECT_EQ(message_text(ResultCode::OK, MessageLanguage::ENGLISH), "");
}

}  // namespace
}  // namespace vodiv
