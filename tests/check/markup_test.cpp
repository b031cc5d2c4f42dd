// Text put into the page: every character that means something in HTML is
// a reference, and nothing a page may not hold gets through.
#include "check/markup.h"

#include <gtest/gtest.h>

#include <string>

namespace vodiv {
namespace {

TEST(PageMarkup, TextIsEscapedAndMadeSafe) {
  struct Case {
    std::string text;
    std::string markup;
  };
  const Case cases[] = {
      {"{ce}4 -> c4_e1,1,7", "{ce}4 -&gt; c4_e1,1,7"},
      {"<script>&\"'", "&lt;script&gt;&amp;&quot;&#39;"},
      {"a\tb\nc", "a\tb\nc"},
      // Controls are shown by their pictures, C1 controls and bad bytes by
      // the replacement character.
      {std::string("\0\x01\x1b\x7f", 4), "\xE2\x90\x80\xE2\x90\x81\xE2\x90\x9B\xE2\x90\xA1"},
      {"\xC2\x85x\xFF", "\xEF\xBF\xBDx\xEF\xBF\xBD"},
      {"ファ", "ファ"},
  };
  for (const Case& test : cases) {
    std::string out;
    append_escaped(out, test.text);
    EXPECT_EQ(out, test.markup) << test.text;
  }
  std::string song;
  append_song_text(song, "\x83\x74\x83\x40<");
  EXPECT_EQ(song, "ファ&lt;");
}

}  // namespace
}  // namespace vodiv
