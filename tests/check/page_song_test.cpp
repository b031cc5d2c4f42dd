// What a page is made from: the text exactly as the conversion read it, its
// records in file order, and the part each construct stands in.
#include "check/page_song.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_support.h"

namespace vodiv {
namespace {

using testing::StringSource;

// A max_errors of 0 sets no limit.
PageSong read_song(const std::string& text, uint64_t max_errors = 0) {
  StringSource source(text);
  return read_page_source("song.upi", source, max_errors);
}

TEST(PageSong, TheTextIsWhatTheConversionReadLineForLine) {
  // Each "\r\n" becomes "\n", and the text ends at the \x1A byte: the {ce}4 behind it is not read,
  // which leaves three lines and two constructs.
  const PageSong song = read_song("; top\r\n'A {ce}4 {c}\r\n'B {ceg}4\n\x1A'A {ce}4\n");
  EXPECT_EQ(song.text, "; top\n'A {ce}4 {c}\n'B {ceg}4\n");
  ASSERT_EQ(song.line_starts.size(), 3u);
  EXPECT_EQ(song_line(song, 2), "'A {ce}4 {c}\n");
  EXPECT_EQ(song_line(song, 3), "'B {ceg}4\n");
  // Every record's columns fall on its line as the page shows it.
  ASSERT_EQ(song.constructs.size(), 2u);
  // Line numbers count from 1 but columns count bytes from 0, so this construct is at column 3.
  EXPECT_EQ(song_line(song, 2).substr(song.constructs[0].column, 5), "{ce}4");
  // A construct holds an index into song.kinds, where the expansion is kept. The three lengths,
  // 11, 10 and 11, add up to 32.
  EXPECT_EQ(song.kinds[song.constructs[1].kind].expansion, "c#11e#10g#11");
  ASSERT_EQ(song.diagnostics.size(), 1u);
  EXPECT_EQ(song.diagnostics[0].line_number, 2u);
  EXPECT_EQ(song.diagnostics[0].settings, nullptr);
  EXPECT_TRUE(song.outcome.errors);
  EXPECT_FALSE(song.outcome.warnings);
}

TEST(PageSong, CheckingGoesOnPastErrorsUpToTheLimit) {
  // With a limit of 1 the check ends at the first {c}, so the {ce}4 on the third line is never
  // recorded.
  const std::string text = "'A {c}\n'A {c}\n'A {ce}4\n";
  EXPECT_EQ(read_song(text).diagnostics.size(), 2u);
  EXPECT_EQ(read_song(text).constructs.size(), 1u);
  EXPECT_EQ(read_song(text, 1).diagnostics.size(), 1u);
  EXPECT_EQ(read_song(text, 1).constructs.size(), 0u);
}

TEST(PageSong, EachConstructStandsInThePartOfTheHeaderBeforeIt) {
  // Neither the commented line nor the quoted text yields a construct, and the 'C between
  // semicolons opens no part.
  const PageSong song = read_song(
      "'B {ce}4 {ceg}4\n"
      "; {ce}4 in a comment\n"
      "'A {ce}4 ;'C;\n"
      "'B {ce}4\n"
      "'\" {ce}4 \"\n"
      "'D {ce}4\n");
  std::vector<size_t> parts;
  for (const PageConstruct& construct : song.constructs) {
    parts.push_back(construct.part);
  }
  // Part numbers count from 1 in order of first appearance, so part 1 is parts[0]. The second 'B
  // line returns to part 1, which brings its count to three.
  EXPECT_EQ(parts, (std::vector<size_t>{1, 1, 2, 1, 3}));
  ASSERT_EQ(song.parts.size(), 3u);
  EXPECT_EQ(song.parts[0].letter, 'B');
  EXPECT_EQ(song.parts[0].constructs, 3u);
  EXPECT_EQ(song.parts[1].letter, 'A');
  EXPECT_EQ(song.parts[2].letter, 'D');
}

TEST(PageSong, AFileThatCannotBeReadIsADiagnosticOfTheWholeFile) {
  // A failed open still returns a song: its one diagnostic has line number 0, as no line can be
  // named.
  const PageSong song = read_page_song("/nonexistent/song.upi", FileCheck{});
  ASSERT_EQ(song.diagnostics.size(), 1u);
  EXPECT_EQ(song.diagnostics[0].line_number, 0u);
  EXPECT_EQ(song.diagnostics[0].code, ResultCode::SOURCE_NOT_OPENED);
  EXPECT_TRUE(song.text.empty());
  EXPECT_TRUE(song.outcome.errors);
}

}  // namespace
}  // namespace vodiv
