#include "mml/count_notation.h"

#include <gtest/gtest.h>

#include <string_view>

namespace vodiv {
namespace {

using namespace std::string_view_literals;

TEST(CountNotation, ReadsUpToThreeDecimalDigits) {
  struct Case {
    std::string_view line;
    size_t pos;
    size_t digits;
    int value;
    bool fourth_digit;
  };
  const Case cases[] = {
      {"", 0, 0, 0, false},
      {"l8 c", 1, 1, 8, false},
      {"12a", 0, 2, 12, false},
      {"999", 0, 3, 999, false},
      {"007.", 0, 3, 7, false},
      // A fourth digit is left unread and told of.
      {"1000", 0, 3, 100, true},
      {"0128", 0, 3, 12, true},
      {"12345", 1, 3, 234, true},
      {"5", 1, 0, 0, false},
      {"x7", 0, 0, 0, false},
      {"-5", 0, 0, 0, false},
      // Only the ASCII digits: bytes one bit away are none.
      {"/", 0, 0, 0, false},
      {":", 0, 0, 0, false},
      {"\xB5", 0, 0, 0, false},
      {"1\0"
       "2"sv,
       0, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "\"" << c.line << "\" at " << c.pos);
    const DecimalNumber number = read_decimal(c.line, c.pos);
    EXPECT_EQ(number.digits, c.digits);
    EXPECT_EQ(number.value, c.value);
    EXPECT_EQ(number.fourth_digit, c.fourth_digit);
  }
}

TEST(CountNotation, ReadsAHexPair) {
  struct Case {
    std::string_view line;
    size_t pos;
    int value;
  };
  const Case cases[] = {
      {"$10", 1, 16},
      {"$ff", 1, 255},
      {"$FF", 1, 255},
      {"$aF", 1, 175},
      {"$00", 1, 0},
      {"$09x", 1, 9},
      {"$1020", 1, 16},
      // Faults: a non-hex byte either side, a byte past the end.
      {"$1g", 1, -1},
      {"$g1", 1, -1},
      {"$G0", 1, -1},
      {"$1", 1, -1},
      {"$", 1, -1},
      {"", 0, -1},
      {"$:0", 1, -1},
      {"$@0", 1, -1},
      {"$`0", 1, -1},
      {"$0/", 1, -1},
      {"$\xC1"
       "1",
       1, -1},
      {"$\xB1\xB0", 1, -1},
      {"$ 1", 1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_hex_pair(c.line, c.pos), c.value) << c.line;
  }
}

TEST(CountNotation, CountsDots) {
  EXPECT_EQ(count_dots("...x", 0), 3u);
  EXPECT_EQ(count_dots("a..", 1), 2u);
  EXPECT_EQ(count_dots("a.", 0), 0u);
  EXPECT_EQ(count_dots("", 0), 0u);
  EXPECT_EQ(count_dots("4.", 2), 0u);
  EXPECT_EQ(count_dots(std::string(300, '.'), 0), 300u);
}

// One rule for the l command and the brace suffix alike.
TEST(CountNotation, TurnsLengthsAndDotsIntoClocks) {
  struct Case {
    int16_t number;
    bool divide;
    uint8_t whole_note_count;
    size_t dots;
    int value;
    unsigned warnings;
  };
  const Case cases[] = {
      {4, true, 128, 0, 32, 0},
      {1, true, 128, 0, 128, 0},
      {4, true, 128, 1, 48, 0},
      {4, true, 128, 2, 56, 0},
      {8, true, 128, 2, 28, 0},
      {1, true, 128, 3, 240, 0},
      // 128 / 3 is not whole: 42, one warning.
      {3, true, 128, 0, 42, 1},
      // 42 + 21, then the odd 21 is cut to 10: 73, two warnings.
      {3, true, 128, 2, 73, 2},
      // 21 is odd: 21 + 10.
      {6, true, 128, 1, 31, 2},
      {5, true, 96, 0, 19, 1},
      {4, true, 96, 0, 24, 0},
      // More than a whole note's count: 0, and a warning for the cut.
      {256, true, 128, 0, 0, 1},
      {0, true, 128, 0, 0, 0},
      {0, true, 128, 2, 0, 0},
      {4, true, 0, 0, 0, 0},
      // After '#' the number is clocks already.
      {40, false, 128, 0, 40, 0},
      {32, false, 128, 1, 48, 0},
      {1, false, 128, 1, 1, 1},
      {255, false, 128, 1, 382, 1},
      // 128 halves down to 1 over seven dots; the eighth cuts the odd 1, and
      // after that the half is 0 and nothing more is added or warned of.
      {128, false, 128, 7, 255, 0},
      {128, false, 128, 8, 255, 1},
      {128, false, 128, 300, 255, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.number << (c.divide ? " divided" : " clocks") << ", C"
                                    << int{c.whole_note_count} << ", " << c.dots << " dots");
    const Clocks clocks = length_to_clocks(c.number, c.divide, c.whole_note_count, c.dots);
    EXPECT_EQ(clocks.value, c.value);
    EXPECT_EQ(clocks.warnings, c.warnings);
  }
}

}  // namespace
}  // namespace vodiv
