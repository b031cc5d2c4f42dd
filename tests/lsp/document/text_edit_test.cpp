/*
 * Checks that apply_text_edit replaces the range an editor names with the new text. A table gives
 * the text, the range, the replacement and the unit in which characters are counted, and the one
 * test applies each row to a fresh copy. The rows cover the three kinds of line end, characters of
 * several units or bytes, and ranges that reach past a line or the text or run backwards.
 */
#include "lsp/document/text_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vodiv {
namespace {

// Lines and characters count from 0 and the end is not part of the range, so equal start and end
// make an insertion.
Range range(uint32_t line, uint32_t character, uint32_t end_line, uint32_t end_character) {
  return Range{Position{line, character}, Position{end_line, end_character}};
}

// Each edit applied to the text; the editors count lines and characters
// as the line index does, so an edit lands where the editor shows it.
TEST(TextEdit, LandsWhereTheEditorCountsIt) {
  struct Case {
    const char* name;
    std::string text;
    Range range;
    const char* replacement;
    PositionEncoding encoding;
    std::string edited;
  };
  const auto utf16 = PositionEncoding::UTF16;
  const auto utf8 = PositionEncoding::UTF8;
  // A character past the line's end stops before its line end, so 0:1 to 0:9 in "ab\r\n" removes
  // just the b. A line past the text means the text's end. The same c after one kana is 1 to 2 in
  // UTF-16 units but 3 to 4 in UTF-8 bytes. A range whose end comes before its start counts as
  // empty at the start, so x lands at 2 in "abc".
  const std::vector<Case> cases = {
      {"an insertion", "'A c\n'B d\n", range(1, 3, 1, 3), "e", utf16, "'A c\n'B ed\n"},
      {"across lines", "'A c\n'B d\n", range(0, 3, 1, 3), "", utf16, "'A d\n"},
      {"after a carriage return and feed", "a\r\nb\n", range(1, 0, 1, 1), "x", utf16, "a\r\nx\n"},
      {"after a carriage return alone", "a\rb\n", range(1, 0, 1, 1), "x", utf16, "a\rx\n"},
      {"a carriage return alone ends the text", "a\r", range(1, 0, 1, 0), "x", utf16, "a\rx"},
      {"before a carriage return and feed", "ab\r\n", range(0, 1, 0, 9), "", utf16, "a\r\n"},
      {"past the text's end", "a\n", range(5, 0, 6, 0), "b", utf16, "a\nb"},
      {"after a character of two UTF-16 units",
       "\xF0\x9F\x8E\xB5"
       "c\n",
       range(0, 2, 0, 3), "d", utf16,
       "\xF0\x9F\x8E\xB5"
       "d\n"},
      {"after Japanese, a unit each",
       "\xE3\x83\x94"
       "c\n",
       range(0, 1, 0, 2), "d", utf16,
       "\xE3\x83\x94"
       "d\n"},
      {"in UTF-8 bytes",
       "\xE3\x83\x94"
       "c\n",
       range(0, 3, 0, 4), "d", utf8,
       "\xE3\x83\x94"
       "d\n"},
      {"inside a character: the byte after it",
       "\xF0\x9F\x8E\xB5"
       "c\n",
       range(0, 1, 0, 1), "d", utf16,
       "\xF0\x9F\x8E\xB5"
       "dc\n"},
      {"an end before its start", "abc\n", range(0, 2, 0, 1), "x", utf16, "abxc\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The edit changes the string in place, so it works on a copy of the constant row.
    std::string text = c.text;
    apply_text_edit(text, c.range, c.replacement, c.encoding);
    EXPECT_EQ(text, c.edited);
  }
}

}  // namespace
}  // namespace vodiv
