#include "scanner/stop_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace vodiv {
namespace {

// The bytes of each set, written out; the line feed stops every search
// that the scanner makes.
struct SetCase {
  uint8_t set;
  std::string_view stops;
};

const SetCase kSets[] = {
    {STOP_ANYWHERE, "';\n"},
    {STOP_ANYWHERE | STOP_IN_PART, "';l{\n"},
    {STOP_ANYWHERE | STOP_IN_PART | STOP_WHOLE_NOTE, "';l{C\n"},
    // A lone '{' opens nothing, so it stops here too.
    {STOP_ANYWHERE | STOP_IN_PART | PASS_CONSTRUCTS, "';l{\n"},
};

TEST(StopSearch, EachContextStopsAtItsOwnBytes) {
  EXPECT_EQ(stop_set(false, false), kSets[0].set);
  EXPECT_EQ(stop_set(false, true), kSets[0].set);
  EXPECT_EQ(stop_set(true, true), kSets[1].set);
  EXPECT_EQ(stop_set(true, false), kSets[2].set);
  EXPECT_EQ(stop_set(true, true, true), kSets[3].set);
  EXPECT_EQ(stop_set(false, true, true), kSets[0].set);
  for (const SetCase& c : kSets) {
    for (int byte = 0; byte < 256; ++byte) {
      const char b = static_cast<char>(byte);
      const std::string one = std::string(1, b) + std::string(16, '\0');
      const size_t expected = c.stops.find(b) == std::string_view::npos ? 1 : 0;
      EXPECT_EQ(find_stop_plain(one.data(), 0, 1, c.set | STOP_LINE_FEED), expected)
          << byte << " set " << int{c.set};
      EXPECT_EQ(find_padded_stop<true>(one.data(), 0, 1, c.set), expected)
          << byte << " set " << int{c.set};
    }
  }
}

// Sixteen bytes at a time must find what one at a time finds: every length
// up to 100, every start, stops dense and sparse, bytes near the stops and
// bytes from 0x80 up among them, and braces before the bytes that do and do
// not open a construct, the last of the text among them.
TEST(StopSearch, WideSearchAgreesWithThePlainOne) {
  static const char kNear[] = {'\'',   ';',    'l',  '{',  'C',  'k',    'm',    'z',    '|',
                               'B',    'D',    'c',  ':',  '<',  '&',    '\0',   '\xA7', '\xBB',
                               '\xC3', '\xFB', '\n', '\r', '\t', '\x0B', '\x8A', '\x0A', '\x1A',
                               '{',    '{',    '{',  'a',  'g',  'h',    '>',    '=',    '`'};
  uint64_t state = 0x9E3779B97F4A7C15u;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (int round = 0; round < 40; ++round) {
    const uint64_t density = 2 + round % 5 * 20;  // one stop-like byte in about this many
    for (size_t size = 0; size <= 100; ++size) {
      // Stop-like bytes after the end too: the padding may hold anything.
      std::string buffer(size + 16, '\0');
      for (char& c : buffer) {
        const uint64_t r = next();
        c = r % density == 0 ? kNear[(r >> 8) % sizeof kNear] : static_cast<char>(r >> 16);
      }
      for (size_t start = 0; start <= size; ++start) {
        const size_t feed_or_semicolon = std::min(
            std::string_view(buffer.data(), size).find_first_of(std::string_view("\n;", 2), start),
            size);
        ASSERT_EQ(find_padded_in_line(buffer.data(), start, size, ';'), feed_or_semicolon)
            << "size " << size << " start " << start << " round " << round;
        for (const SetCase& c : kSets) {
          ASSERT_EQ(find_padded_stop<true>(buffer.data(), start, size, c.set),
                    find_stop_plain(buffer.data(), start, size, c.set | STOP_LINE_FEED))
              << "size " << size << " start " << start << " set " << int{c.set} << " round "
              << round;
        }
      }
    }
  }
}

// A pass that skips constructs stops only at the braces that open none.
TEST(StopSearch, PassesTheBracesThatOpenAConstruct) {
  const uint8_t set = stop_set(true, true, true);
  for (const auto& [text, expected] :
       {std::pair{std::string_view("x{ce}4 {<c}{>d}{+f}"), size_t{15}},
        std::pair{std::string_view("{g{h"), size_t{2}},
        std::pair{std::string_view("{a"), size_t{2}},
        std::pair{std::string_view("{ag{"), size_t{3}}}) {
    const std::string padded = std::string(text) + std::string(16, 'c');
    EXPECT_EQ(find_padded_stop<true>(padded.data(), 0, text.size(), set), expected) << text;
    EXPECT_EQ(find_stop_plain(padded.data(), 0, text.size(), set | STOP_LINE_FEED), expected)
        << text;
  }
}

TEST(StopSearch, FindsTheFirstStopOrTheEnd) {
  const std::string text =
      std::string(40, 'x') + "C" + std::string(20, 'y') + "{" + ";" + std::string(16, '\0');
  const size_t size = text.size() - 16;
  for (const auto& [set, expected] :
       {std::pair{kSets[0].set, size_t{62}}, std::pair{kSets[1].set, size_t{61}},
        std::pair{kSets[2].set, size_t{40}}}) {
    EXPECT_EQ(find_padded_stop(text.data(), 0, size, set), expected);
    EXPECT_EQ(find_padded_stop(text.data(), 0, 40, set), 40u);
    EXPECT_EQ(find_padded_stop(text.data(), expected, size, set), expected);
  }
}

}  // namespace
}  // namespace vodiv
