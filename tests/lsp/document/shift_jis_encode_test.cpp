/*
 * Checks the conversion from UTF-8 to Shift_JIS in two ways. The first test feeds short strings
 * through utf8_to_shift_jis and compares both the bytes and the list of sizes it fills in, one
 * entry for each character or unreadable byte. The second builds one long text and expects the
 * same bytes as when its characters are converted one call at a time, so nothing kept from one
 * character may change the next.
 */
#include "host/shift_jis_encode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vodiv {
namespace {

struct EncodeCase {
  const char* name;
  std::string utf8;
  std::string shift_jis;
  // The first numbers add up to the length of utf8 and the second to the length of shift_jis, so a
  // position in one text can be carried over to the other.
  std::vector<std::pair<int, int>> sizes;  // UTF-8 and Shift_JIS bytes of each character
};

TEST(Utf8ToShiftJis, KeepsWhatTheCodePageHoldsAndMarksTheRestWithOneByte) {
  // The byte 0xFF stands for whatever cannot be converted. A valid character gives one 0xFF
  // however long it is, as the emoji of four bytes does, while broken UTF-8 gives one for each
  // byte, so the surrogate's three bytes give three. Some literals are split after a hex escape
  // because a following b or d would be read as another hex digit.
  const std::vector<EncodeCase> cases = {
      {"ascii and line ends",
       "'A {ce}4\r\n",
       "'A {ce}4\r\n",
       {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}},
      {"kanji", "日本", "\x93\xFA\x96\x7B", {{3, 2}, {3, 2}}},
      {"trail bytes that look like MML", "ソ表", "\x83\x5C\x95\x5C", {{3, 2}, {3, 2}}},
      {"half-width katakana", "ｱ", "\xB1", {{3, 1}}},
      {"backslash and tilde stay ASCII", "\\~", "\\~", {{1, 1}, {1, 1}}},
      {"JIS forms written as the code page writes them",
       "¥‾〜−",
       "\x5C\x7E\x81\x60\x81\x7C",
       {{2, 1}, {3, 1}, {3, 2}, {3, 2}}},
      {"Microsoft's forms of the same", "～－", "\x81\x60\x81\x7C", {{3, 2}, {3, 2}}},
      {"beyond the first plane",
       "a😀b",
       "a\xFF"
       "b",
       {{1, 1}, {4, 1}, {1, 1}}},
      {"no best fit for an accented letter", "é", "\xFF", {{2, 1}}},
      {"a byte that is not UTF-8",
       "c\x80"
       "d",
       "c\xFF"
       "d",
       {{1, 1}, {1, 1}, {1, 1}}},
      {"a surrogate written in UTF-8", "\xED\xA0\x80", "\xFF\xFF\xFF", {{1, 1}, {1, 1}, {1, 1}}},
      {"a sequence cut off at the end", "e\xE6\x97", "e\xFF\xFF", {{1, 1}, {1, 1}, {1, 1}}},
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<EncodedCharacter> characters;
    EXPECT_EQ(utf8_to_shift_jis(c.utf8, &characters), c.shift_jis);
    std::vector<std::pair<int, int>> sizes;
    for (const EncodedCharacter& character : characters) {
      sizes.emplace_back(character.utf8_size, character.shift_jis_size);
    }
    EXPECT_EQ(sizes, c.sizes);
  }
}

// A long text of thousands of different characters, many of them alike in
// their last bytes, gives what each gives alone.
TEST(Utf8ToShiftJis, ATextOfManyCharactersIsEachOfThemInTurn) {
  std::string text;
  std::string one_by_one;
  // Writes the code as UTF-8 by hand, in two bytes below 0x800 and three from there on, so it
  // holds for 0x80 to 0xFFFF only. For example 0x3042 becomes E3 81 82.
  const auto add = [&](uint32_t code) {
    std::string character;
    if (code < 0x800) {
      character += static_cast<char>(0xC0 | code >> 6);
    } else {
      character += static_cast<char>(0xE0 | code >> 12);
      character += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    }
    character += static_cast<char>(0x80 | (code & 0x3F));
    text += character + "a";
    one_by_one += utf8_to_shift_jis(character, nullptr) + "a";
  };
  for (uint32_t code = 0xA0; code < 0x500; ++code) {
    add(code);
  }
  for (uint32_t code = 0x3000; code < 0x3100; ++code) {
    add(code);
  }
  // These 5120 codes share 64 possible last bytes, 80 codes to each, so a lookup that went by the
  // last byte alone would mix them up.
  for (uint32_t code = 0x4E00; code < 0x6200; ++code) {
    add(code);
  }
  EXPECT_EQ(utf8_to_shift_jis(text, nullptr), one_by_one);
}

}  // namespace
}  // namespace vodiv
