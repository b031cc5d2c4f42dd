/*
 * Checks the mapping between the tool's places, a line from 1 and a byte column from 0, and the
 * editor's positions, a line and a character from 0 counted in units of UTF-16 or UTF-8. One table
 * goes from tool to editor through Placer, another from editor to tool by asking a LineIndex for
 * the character at a position. Between them a sweep puts the same questions to a long-used index
 * and to fresh ones, so an answer that hung on earlier calls would show.
 */
#include "lsp/document/line_index.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace vodiv {
namespace {

// A text with the index of its lines in one encoding.
class Placer {
 public:
  Placer(const std::string& utf8, PositionEncoding encoding)
      : text_(utf8), map_(text_.shift_jis(), text_.characters(), encoding) {}
  Position at(uint64_t line_number, size_t column, ByteSide side) const {
    return map_.position(text_.shift_jis(), line_number, column, side);
  }

 private:
  // Must stay declared before map_: members are initialised in declaration order, and map_ is
  // built from this text's bytes and characters.
  DocumentText text_;
  LineIndex map_;
};

struct PositionCase {
  const char* name;
  std::string text;
  // A lone carriage return starts a new line for the editor but not for the tool, so the two
  // counts can drift apart by more than the one between their bases.
  uint64_t line_number;  // the tool's, from 1
  // Carriage returns are not counted: in "ab\rc{ce}" the brace is column 3, though it is byte 4 of
  // the text.
  size_t column;         // a byte of the tool's line
  // Decides where a column has two answers: column 2 of "a日b" is the kanji's second byte, so in
  // UTF-16 START gives character 1 and END gives 2.
  ByteSide side;
  // Byte 6 of ";日本;{ce}" comes after 1+2+2+1 bytes, which is 4 units here and 1+3+3+1 = 8 in
  // UTF-8.
  Position utf16;
  Position utf8;
};

TEST(LineIndex, MapsTheToolsByteColumnsToTheEditorsPositions) {
  const ByteSide start = ByteSide::START;
  const ByteSide end = ByteSide::END;
  // "日本" is two bytes a character in Shift_JIS, three in UTF-8, one unit
  // in UTF-16; "ｱ" one, three and one; "😀" one (the mark), four and two.
  const std::vector<PositionCase> cases = {
      {"ascii", "'A {ce}4\n", 1, 3, start, {0, 3}, {0, 3}},
      {"after kanji", ";日本;{ce}\n", 1, 6, start, {0, 4}, {0, 8}},
      {"after half-width katakana", "ｱｱ{ce}\n", 1, 2, start, {0, 2}, {0, 6}},
      {"after a character the code page lacks", "😀{ce}\n", 1, 1, start, {0, 2}, {0, 4}},
      {"second line", "日本\n;日;{ce}\n", 2, 4, start, {1, 3}, {1, 5}},
      {"the second byte of a kanji starts at the kanji", "a日b\n", 1, 2, start, {0, 1}, {0, 1}},
      {"and ends after it", "a日b\n", 1, 2, end, {0, 2}, {0, 4}},
      {"an end after a kanji", "a日b\n", 1, 3, end, {0, 2}, {0, 4}},
      {"a column past the line's end", "ab\ncd\n", 1, 9, end, {0, 2}, {0, 2}},
      {"carriage returns take no byte of the tool's",
       "\r\nab\r\n{ce}",
       2,
       1,
       start,
       {1, 1},
       {1, 1}},
      {"a lone carriage return ends the editor's line", "ab\rc{ce}\n", 1, 3, start, {1, 1}, {1, 1}},
      {"a start passes the lone carriage return before it", "ab\rc\n", 1, 2, start, {1, 0}, {1, 0}},
      {"an end stops before the lone carriage return after it",
       "ab\rc\n",
       1,
       2,
       end,
       {0, 2},
       {0, 2}},
      {"and so does the end of a span after kanji", "日\rc\n", 1, 2, end, {0, 1}, {0, 3}},
      {"a line the tool never read", "ab\ncd", 5, 0, start, {1, 2}, {1, 2}},
      {"the text ends at a Ctrl-Z", "ab\x1A\ncd\n", 2, 0, start, {2, 0}, {2, 0}},
      {"past a last line without a feed", "'A 日", 1, 9, end, {0, 4}, {0, 6}},
      {"an empty text", "", 1, 0, start, {0, 0}, {0, 0}},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Placer(c.text, PositionEncoding::UTF16).at(c.line_number, c.column, c.side), c.utf16);
    EXPECT_EQ(Placer(c.text, PositionEncoding::UTF8).at(c.line_number, c.column, c.side), c.utf8);
  }
}

// One text asked for every place of its lines in turn, forwards and then
// backwards, gives what a text asked once for each gives.
TEST(LineIndex, APositionDoesNotDependOnThoseAskedBefore) {
  const std::string utf8 = ";日本\r\n'A ｶﾅ\t{ce}4 語\rb\n\n😀{c}\x1A\nx";
  std::vector<std::tuple<uint64_t, size_t, ByteSide, PositionEncoding>> asked;
  for (const PositionEncoding encoding : {PositionEncoding::UTF16, PositionEncoding::UTF8}) {
    // The text has four lines for the tool: the lone return does not end the second, and the
    // Ctrl-Z ends the fourth.
    for (uint64_t line = 1; line <= 4; ++line) {
      // The second line is the longest, 16 bytes with its feed, so column 16 lies past the end of
      // every line.
      for (size_t column = 0; column <= 16; ++column) {
        for (const ByteSide side : {ByteSide::START, ByteSide::END}) {
          asked.emplace_back(line, column, side, encoding);
        }
      }
    }
  }
  const Placer shared_utf16(utf8, PositionEncoding::UTF16);
  const Placer shared_utf8(utf8, PositionEncoding::UTF8);
  for (const bool backwards : {false, true}) {
    for (size_t idx = 0; idx < asked.size(); ++idx) {
      const auto& [line, column, side, encoding] = asked[backwards ? asked.size() - 1 - idx : idx];
      SCOPED_TRACE(testing::Message()
                   << line << ":" << column << (side == ByteSide::END ? " end" : "")
                   << (encoding == PositionEncoding::UTF8 ? " utf-8" : ""));
      const Placer& shared = encoding == PositionEncoding::UTF8 ? shared_utf8 : shared_utf16;
      EXPECT_EQ(shared.at(line, column, side), Placer(utf8, encoding).at(line, column, side));
    }
  }
}

struct CharacterCase {
  Position at;
  PositionEncoding encoding;
  // Empty where the position holds no character of the tool's line: at a carriage return, a line
  // feed, the Ctrl-Z or past it.
  std::optional<std::pair<uint64_t, size_t>> found;  // the tool's line and byte
};

TEST(LineIndex, FindsTheCharacterAtAnEditorsPosition) {
  const std::string utf8 = ";日本\r\n'A ｶﾅ {ce}\rb\n😀c\x1Ax\n";
  const DocumentText text(utf8);
  const PositionEncoding utf16 = PositionEncoding::UTF16;
  const PositionEncoding utf8_units = PositionEncoding::UTF8;
  using Found = std::pair<uint64_t, size_t>;
  const std::vector<CharacterCase> cases = {
      {{0, 0}, utf16, Found{1, 0}},      {{0, 1}, utf16, Found{1, 1}},
      {{0, 2}, utf16, Found{1, 3}},      {{0, 3}, utf16, std::nullopt},  // the CR before the feed
      {{1, 3}, utf16, Found{2, 3}},      {{1, 4}, utf16, Found{2, 4}},
      {{1, 9}, utf16, Found{2, 9}},      {{1, 10}, utf16, std::nullopt},  // the lone CR
      {{2, 0}, utf16, Found{2, 10}},     {{2, 1}, utf16, std::nullopt},
      {{3, 1}, utf16, Found{3, 0}},      {{3, 2}, utf16, Found{3, 1}},
      {{3, 3}, utf16, std::nullopt},  // the Ctrl-Z ends the tool's text
      {{4, 0}, utf16, std::nullopt},     {{0, 3}, utf8_units, Found{1, 1}},
      {{0, 4}, utf8_units, Found{1, 3}}, {{3, 3}, utf8_units, Found{3, 0}},
      {{3, 4}, utf8_units, Found{3, 1}},
  };
  for (const CharacterCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.line << ":" << c.at.character
                                    << (c.encoding == utf8_units ? " utf-8" : ""));
    const LineIndex index(text.shift_jis(), text.characters(), c.encoding);
    const auto found = index.character_at(text.shift_jis(), c.at);
    // Has to stop the test on a mismatch, since c.found is dereferenced below whenever found holds
    // a value.
    ASSERT_EQ(found.has_value(), c.found.has_value());
    if (found.has_value()) {
      EXPECT_EQ(found->line_number, c.found->first);
      EXPECT_EQ(found->column, c.found->second);
    }
  }
}

}  // namespace
}  // namespace vodiv
