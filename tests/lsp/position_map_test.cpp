#include "lsp/position_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vodiv {
namespace {

// The kept map places every byte of every line, and the lines past the
// text, exactly as the whole document text does, in both encodings.
TEST(PositionMap, PlacesEveryColumnAsTheDocumentTextDoes) {
  const std::vector<std::string> texts = {
      "'A {ce}4\n'B c\n",
      "'A {ce}4\r\n'B c\r\n\r\n",
      ";日本;{ce}\n'A ｱｱ{ce}4 c\n",
      "😀{ce}\nab\n",
      "ab\rc{ce}\n\r\rx\r",
      "ab\x1A\ncd\n",
      "'A c\n;日\x1A本\n",
      "no feed at the end",
      "\n\n",
      "",
      ";日本\r\n'A ｶﾅ\t{ce}4 語\rb\n\n😀{c}\x1A\nx",
  };
  for (const std::string& utf8 : texts) {
    SCOPED_TRACE(utf8);
    const DocumentText text(utf8);
    for (const PositionEncoding encoding : {PositionEncoding::UTF16, PositionEncoding::UTF8}) {
      const PositionMap map(text.shift_jis(), text.characters(), encoding);
      for (uint64_t line = 0; line <= map.line_count() + 1; ++line) {
        for (size_t column = 0; column < 24; ++column) {
          for (const ByteSide side : {ByteSide::START, ByteSide::END}) {
            SCOPED_TRACE(testing::Message() << "line " << line << " column " << column);
            EXPECT_EQ(map.position(text.shift_jis(), line, column, side),
                      text.position(line, column, side, encoding));
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace vodiv
