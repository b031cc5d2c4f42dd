// The page as markup: the song's lines with their diagnostics right under
// them, a card for each construct linked both ways, ids kept apart between
// songs, and the language chosen.
#include "check/page_html.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "check_support.h"

namespace vodiv {
namespace {

using testing::StringSource;

std::string section_of(const std::string& text, size_t file_number = 1,
                       MessageLanguage language = MessageLanguage::ENGLISH) {
  StringSource source(text);
  const PageSong song = read_page_source("a&b.upi", source, 0);
  std::string out;
  append_song_section(out, song, file_number, language);
  return out;
}

std::vector<std::string> all_of(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex regex(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), regex);
       it != std::sregex_iterator(); ++it) {
    found.push_back((*it)[1]);
  }
  return found;
}

TEST(PageHtml, DiagnosticsStandUnderTheirLines) {
  const std::string page = section_of("'A {ce}4,32\n'A l3 c\n\n'A {c} {ce}4\n'A {ce}4");
  // The order of lines and diagnostics, as the page gives them.
  const std::vector<std::string> rows =
      all_of(page, "<div class=\"(line|diagnostic [a-z]+)\"[^>]* data-line=\"[0-9]+\"");
  const std::vector<std::string> numbers =
      all_of(page, "<div class=\"(?:line|diagnostic [a-z]+)\"[^>]* data-line=\"([0-9]+)\"");
  std::vector<std::string> shown;
  for (size_t idx = 0; idx < rows.size(); ++idx) {
    shown.push_back(rows[idx] + " " + numbers[idx]);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"line 1", "diagnostic error 1", "line 2",
                                             "diagnostic warning 2", "line 3", "line 4",
                                             "diagnostic error 4", "line 5"}));
  EXPECT_NE(page.find("data-code=\"207\""), std::string::npos);
  EXPECT_NE(page.find("<span class=\"place\">line 4, column 7</span>"), std::string::npos);
}

// The summary counts what failed: a 200 and the 201 after it are one error,
// as the exit status and --max-errors count them.
TEST(PageHtml, TheSummaryCountsEachFailureOnce) {
  struct Case {
    std::string song;
    std::string errors, warnings;
  };
  const Case cases[] = {
      {"'A {c+ d}\n", "1", "0"},
      {"'A {c+ d}\n'A {c}\n'A l3 {ce}6. {ce}300\n", "3", "4"},
      {"'A {ce}4\n", "0", "0"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.song);
    const std::string page = section_of(test.song);
    EXPECT_EQ(all_of(page, "data-kind=\"error\"><span class=\"count\">([0-9]+)<"),
              std::vector<std::string>{test.errors});
    EXPECT_EQ(all_of(page, "data-kind=\"warning\"><span class=\"count\">([0-9]+)<"),
              std::vector<std::string>{test.warnings});
  }
}

TEST(PageHtml, EveryConstructLinksToItsCardAndBack) {
  const std::string page = section_of("'A {ce}4 {ceg}4 <&> ;\x83\x74;\n'B {c>c}2,16,2\n", 2);
  EXPECT_EQ(all_of(page, "<a class=\"construct[^\"]*\" id=\"([^\"]+)\""),
            (std::vector<std::string>{"f2-m1", "f2-m2", "f2-m3"}));
  EXPECT_EQ(all_of(page, "<section class=\"card[^\"]*\" id=\"([^\"]+)\""),
            (std::vector<std::string>{"f2-c1", "f2-c2", "f2-c3"}));
  EXPECT_EQ(all_of(page, "class=\"card (bend|continuous)"),
            (std::vector<std::string>{"bend", "continuous", "bend"}));
  std::set<std::string> ids;
  for (const std::string& id : all_of(page, " id=\"([^\"]+)\"")) {
    EXPECT_TRUE(ids.insert(id).second) << "twice: " << id;
  }
  for (const std::string& target : all_of(page, "href=\"#([^\"]+)\"")) {
    EXPECT_EQ(ids.count(target), 1u) << target;
  }
  EXPECT_EQ(all_of(page, "<svg ").size(), 3u);
  // The song's own text is shown, never taken as markup.
  EXPECT_NE(page.find(" &lt;&amp;&gt; ;フ;"), std::string::npos);
  EXPECT_NE(page.find("data-file=\"a&amp;b.upi\""), std::string::npos);
  // Parts by the order they come in.
  EXPECT_EQ(all_of(page, "<section class=\"card [a-z]+ (part-[0-9])\""),
            (std::vector<std::string>{"part-1", "part-1", "part-2"}));
}

TEST(PageHtml, TheLanguageIsThePagesAndItsMessages) {
  const std::string english = page_head({"song.upi"}, MessageLanguage::ENGLISH);
  EXPECT_NE(english.find("<html lang=\"en\">"), std::string::npos);
  EXPECT_NE(english.find("<title>vodiv-check: song.upi</title>"), std::string::npos);
  EXPECT_NE(page_head({"a", "b"}, MessageLanguage::JAPANESE).find("<html lang=\"ja\">"),
            std::string::npos);
  const std::string japanese = section_of("'A {ce}4,32\n", 1, MessageLanguage::JAPANESE);
  EXPECT_NE(japanese.find("Delay Count が長すぎて Pitch Bend が掛かりません"), std::string::npos);
  EXPECT_NE(japanese.find("1 行 10 桁"), std::string::npos);
}

}  // namespace
}  // namespace vodiv
