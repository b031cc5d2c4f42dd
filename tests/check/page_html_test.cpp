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

// Builds one song's page section from a string and checks it by pattern instead of comparing whole
// pages. section_of reads the text under a name holding an ampersand and returns the section's
// markup; all_of then pulls one captured piece out of every match, in page order. The tests
// compare those lists, so a missing, extra or misplaced element fails. The page head comes from a
// call of its own.
std::string section_of(const std::string& text, size_t file_number = 1,
                       MessageLanguage language = MessageLanguage::ENGLISH) {
  StringSource source(text);
  const PageSong song = read_page_source("a&b.upi", source, 0);
  std::string out;
  append_song_section(out, song, file_number, language);
  return out;
}

// Returns the first capture group of each match, left to right. A pattern without a group gives
// one empty string per match, so the size still counts the matches.
std::vector<std::string> all_of(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  // The regex must outlive the loop, because the iterators keep a pointer to it.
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
  // The same pattern with the group moved to the number, so equal indexes in both lists mean the
  // same element.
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
  // Columns count from 1: in 'A {c} {ce}4 the seventh is the blank just after {c}.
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

// One card for each kind of construct (the same text under the same
// settings), listing every place where it stands; every mark in the song
// leads to the card of its kind.
TEST(PageHtml, EveryConstructLinksToTheCardOfItsKind) {
  const std::string page =
      section_of("'A {ce}4 {ceg}4 <&> ;\x83\x74;\n'B {c>c}2,16,2 {ce}4\n'A c {ce}4\n", 2);
  EXPECT_EQ(all_of(page, "<a class=\"m [^\"]*\" href=\"#([^\"]+)\""),
            (std::vector<std::string>{"f2-c1", "f2-c2", "f2-c3", "f2-c1", "f2-c1"}));
  EXPECT_EQ(all_of(page, "<section class=\"card[^\"]*\" id=\"([^\"]+)\""),
            (std::vector<std::string>{"f2-c1", "f2-c2", "f2-c3"}));
  EXPECT_EQ(all_of(page, "class=\"card (bend|continuous)"),
            (std::vector<std::string>{"bend", "continuous", "bend"}));
  EXPECT_EQ(all_of(page, "data-places=\"([0-9]+)\""), (std::vector<std::string>{"3", "1", "1"}));
  EXPECT_NE(page.find("<p class=\"places\">3 places: <a href=\"#f2-l1\">1:4</a> <a "
                      "href=\"#f2-l2\">2:16</a> <a href=\"#f2-l3\">3:6</a></p>"),
            std::string::npos)
      << page;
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
  // Parts by the order they come in; a card takes the part of its first place.
  EXPECT_EQ(all_of(page, "<a class=\"m (p[0-9])\""),
            (std::vector<std::string>{"p1", "p1", "p2", "p2", "p1"}));
  EXPECT_EQ(all_of(page, "<section class=\"card [a-z]+ (p[0-9])\""),
            (std::vector<std::string>{"p1", "p1", "p2"}));
}

// A large song's page stays within bounds and says what it left out: a
// card lists the first places of its kind and counts the rest, and past a
// thousand kinds those that stand in the fewest places get no card, their
// marks no link.
TEST(PageHtml, LargeSongsSayWhatThePageLeavesOut) {
  std::string song;
  for (int idx = 0; idx < 60; ++idx) {
    song += "'A {ce}4\n";
  }
  const std::string listed = section_of(song);
  EXPECT_EQ(all_of(listed, "<p class=\"places\">60 places:(( <a [^>]*>[0-9:]+</a>)+)").size(), 1u);
  EXPECT_EQ(all_of(listed, "<p class=\"places\">[^\n]*(<a )").size(), 1u);
  EXPECT_NE(listed.find("<a href=\"#f1-l50\">50:4</a> and 10 more places, marked in the song</p>"),
            std::string::npos);

  std::string many = "'A {ce}4 {ce}4\n";  // one kind in two places, which keeps its card
  const char* const pairs[] = {"ce", "cf", "cg", "ca", "cb"};
  for (const char* pair : pairs) {
    for (int length = 1; length <= 250; ++length) {
      many += "'A {" + std::string(pair) + "}#" + std::to_string(length) + "\n";
    }
  }
  const std::string page = section_of(many);
  EXPECT_EQ(all_of(page, "<section class=\"card[^\"]*\" id=\"([^\"]+)\"").size(), 1024u);
  // Each kind left out stands in one place here.
  const std::string left_out = std::to_string(all_of(page, "<span class=\"(m) p1\">").size());
  EXPECT_GT(all_of(page, "<span class=\"(m) p1\">").size(), 100u);
  EXPECT_NE(page.find("<p class=\"left-out\">" + left_out + " more kinds of construct (" +
                      left_out + " places) have no card here"),
            std::string::npos);
  EXPECT_NE(page.find("<a class=\"m p1\" href=\"#f1-c1\">{ce}4</a> <a class=\"m p1\" "
                      "href=\"#f1-c1\">{ce}4</a>"),
            std::string::npos);
  std::set<std::string> ids;
  for (const std::string& id : all_of(page, " id=\"([^\"]+)\"")) {
    ids.insert(id);
  }
  for (const std::string& target : all_of(page, "href=\"#([^\"]+)\"")) {
    EXPECT_EQ(ids.count(target), 1u) << target;
  }
}

// Each diagnostic underlines the stretch it points at in the line itself,
// with its message in the mark's title (the messages of all the flags over
// a stretch, a line each); one that points between two bytes
// or past the end underlines the byte after it or the last one.
TEST(PageHtml, DiagnosticsAreFlaggedInTheirLines) {
  struct Case {
    std::string song;
    std::string line;
  };
  const Case cases[] = {
      {"'A {ce}4 {ce}#300 c\n",
       "&#39;A <a class=\"m p1\" href=\"#f1-c1\">{ce}4</a> {ce}#<span class=\"flag error\" "
       "title=\"error [203] the number is greater than 255\">300</span> c"},
      {"'A {c}4\n",
       "&#39;A {c}<span class=\"flag error\" title=\"error [201] a brace needs at least two "
       "notes\">4</span>"},
      {"'A {c\n",
       "&#39;A {<span class=\"flag error\" title=\"error [200] a brace holds something other than "
       "notes&#10;error [201] a brace needs at least two notes\">c</span>"},
      // A flag on one byte of a double-byte character holds all of it: 日.
      {"'A {c\x93\xFA}4\n",
       "&#39;A {c<span class=\"flag error\" title=\"error [200] a brace holds something other "
       "than notes&#10;error [201] a brace needs at least two notes\">日</span>}4"},
      // A warning on an expanded construct: the flag within the construct's mark.
      {"'A {ce}6 c\n",
       "&#39;A <a class=\"m p1\" href=\"#f1-c1\"><span class=\"flag warning\" title=\"warning "
       "[101] the count is not a whole number: the length does not divide "
       "evenly\">{ce}6</span></a> "
       "c"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.song);
    const std::string page = section_of(test.song);
    EXPECT_NE(page.find("<code>" + test.line + "</code>"), std::string::npos) << page;
  }
}

TEST(PageHtml, TheLanguageIsThePagesAndItsMessages) {
  const std::string english = page_head({"song.upi"}, MessageLanguage::ENGLISH);
  EXPECT_NE(english.find("<html lang=\"en\">"), std::string::npos);
  EXPECT_NE(english.find("<title>vodiv-check: song.upi</title>"), std::string::npos);
  EXPECT_NE(page_head({"a", "b"}, MessageLanguage::JAPANESE).find("<html lang=\"ja\">"),
            std::string::npos);
  const std::string japanese = section_of("'A {ce}4,32\n", 1, MessageLanguage::JAPANESE);
  EXPECT_NE(japanese.find("Delay Count が長すぎて Pitch Bend が掛かりません"), std::string::npos);
  // Counted from 1, column 10 of 'A {ce}4,32 is where the 32 begins.
  EXPECT_NE(japanese.find("1 行 10 桁"), std::string::npos);
}

}  // namespace
}  // namespace vodiv
