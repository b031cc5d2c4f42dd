// The bytes vodiv-check shows: Shift_JIS turned into UTF-8, names made
// valid UTF-8, and JSON strings.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "check/json.h"
#include "host/charset.h"

namespace vodiv {
namespace {

const std::string kFFFD = "\xEF\xBF\xBD";

TEST(CheckText, ShiftJisBecomesUtf8AndBadBytesBecomeReplacements) {
  struct Case {
    std::string shift_jis;
    std::string utf8;
  };
  const Case cases[] = {
      {"{ce}4 -> c4_e1,1,7", "{ce}4 -> c4_e1,1,7"},
      {"\x83\x74\x83\x40\x82\xCC\x89\xB9", "ファの音"},
      {"\xB1\xB2", "ｱｲ"},  // half-width katakana: one byte each
      // A lead byte with no trail byte after it, at the end and before ASCII.
      {"a\x83", "a" + kFFFD},
      {"\x83 a", kFFFD + " a"},
      // Bytes that begin no character in any position.
      {"\xFD\xFE\xFF", kFFFD + kFFFD + kFFFD},
      {"x\xFF\x82\xA0y", "x" + kFFFD + "あy"},
      {std::string("\0z", 2), std::string("\0z", 2)},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(shift_jis_to_utf8_replacing(test.shift_jis), test.utf8);
    EXPECT_EQ(to_valid_utf8(shift_jis_to_utf8_replacing(test.shift_jis)), test.utf8);
  }
}

TEST(CheckText, InvalidUtf8IsReplacedBytewise) {
  struct Case {
    std::string bytes;
    std::string valid;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"é€𝄞", "é€𝄞"},
      {"\xC0\xAF", kFFFD + kFFFD},                          // overlong '/'
      {"\xE0\x80\xAF", kFFFD + kFFFD + kFFFD},              // overlong, three bytes
      {"\xED\xA0\x80", kFFFD + kFFFD + kFFFD},              // a surrogate
      {"\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD},  // past U+10FFFF
      {"\xE2\x82", kFFFD + kFFFD},                          // cut short
      {"a\x80"
       "b",
       "a" + kFFFD + "b"},
      {"\x82\xA0.upi", kFFFD + kFFFD + ".upi"},  // a Shift_JIS name
  };
  for (const Case& test : cases) {
    EXPECT_EQ(to_valid_utf8(test.bytes), test.valid);
  }
}

TEST(CheckText, JsonStringsParseBackToTheirText) {
  const std::string texts[] = {
      "plain",
      "quote \" and backslash \\",
      "line\nfeed\ttab\rreturn",
      std::string("nul \0 bell \x07 escape \x1B del \x7F", 27),
      "ファ",
      "/slash/",
  };
  for (const std::string& text : texts) {
    std::string json;
    append_json_string(json, text);
    ASSERT_TRUE(nlohmann::json::accept(json)) << json;
    EXPECT_EQ(nlohmann::json::parse(json).get<std::string>(), text);
    for (char c : json) {
      EXPECT_GE(static_cast<unsigned char>(c), 0x20) << json;
    }
  }
  std::string bad;
  append_json_string(bad, "a\xFF");
  ASSERT_TRUE(nlohmann::json::accept(bad));
  EXPECT_EQ(nlohmann::json::parse(bad).get<std::string>(), "a" + kFFFD);
}

}  // namespace
}  // namespace vodiv
