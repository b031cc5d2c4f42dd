/*
 * Checks that reading a position in a checked document agrees with a plain walk over the text. The
 * first test builds a song of 7000 lines, asks reading_at for the columns of six chosen lines and
 * compares the answers with walked_from_the_top, which carries nothing over from earlier calls.
 * The second test fixes the places that have no reading: line ends, what lies past the end of the
 * text, and an empty document.
 */
#include "lsp/document/song_states.h"

#include <gtest/gtest.h>

#include <string>

#include "host/text_file.h"
#include "lsp/document/checked_document.h"

namespace vodiv {
namespace {

// The line of the tool's text (line feeds only) that holds `line_index`.
ColumnState walked_from_the_top(const std::string& tool_text, size_t line_index, size_t column) {
  std::string padded = tool_text;
  // The view passed on is as long as the unpadded text, so the zero bytes are not part of the song
  // but stay readable behind its end.
  padded.append(kTextPadding, '\0');
  return walk_to_column(std::string_view(padded).substr(0, tool_text.size()), WalkedState{},
                        line_index, column);
}

TEST(SongStates, TheStateFromACheckpointIsTheStateFromTheTop) {
  // Lines that change every setting, fail, and open strings that close a
  // few lines on, over several checkpoints.
  const char* kLines[] = {
      "'A l8 {+f} c d\n",  "'D C96 l4. e\n",      "'A l$zz l16 f\n", "'B {-b} {ce}4,40 l2 g\n",
      "'A '\"open\n",      "still\" 'A l#40 a\n", ";'A l1\n",        "'A {=f} l3 b\n",
      "'C {ce}4 l16. c\n",
  };
  std::string text;
  for (int line = 0; line < 7000; ++line) {
    text += kLines[(line * 7 + line / 5) % std::size(kLines)];
  }
  const CheckedDocument document =
      CheckedDocument::check("song.upi", text, PositionEncoding::UTF16);
  // 2047, 2048 and 2049 follow one another and set different lengths, so a state taken a line too
  // early or too late would show.
  for (const uint32_t line : {0U, 2047U, 2048U, 2049U, 4100U, 6999U}) {
    // Finds the line's first byte by stepping over as many line feeds as there are lines before
    // it. Every line of the song ends in a line feed, so find cannot fail here; if it did, adding
    // 1 to npos would wrap round to 0.
    const size_t start = line == 0 ? 0 : [&] {
      size_t offset = 0;
      for (uint32_t skipped = 0; skipped < line; ++skipped) {
        offset = text.find('\n', offset) + 1;
      }
      return offset;
    }();
    const std::string_view this_line =
        std::string_view(text).substr(start, text.find('\n', start) - start);
    // Every character of the line, the last included.
    for (uint32_t column = 0; column < this_line.size(); ++column) {
      SCOPED_TRACE(testing::Message() << "line " << line << " column " << column);
      const std::optional<PositionReading> song = document.reading_at(Position{line, column});
      ASSERT_TRUE(song.has_value());
      const ColumnState expected = walked_from_the_top(text, line, column);
      EXPECT_EQ(song->place.kind, expected.kind);
      // Outside a part's MML only the kind is compared, not the settings.
      if (expected.kind != ColumnKind::OUTSIDE) {
        EXPECT_EQ(song->place.state.carried.settings, expected.state.carried.settings);
        EXPECT_EQ(song->place.state.length_command, expected.state.length_command);
        // The range is half-open and must hold the column asked for: start <= column < end.
        EXPECT_EQ(song->range.start.line, line);
        EXPECT_LE(song->range.start.character, column);
        EXPECT_GT(song->range.end.character, column);
      }
    }
  }
}

TEST(SongStates, NoPlacePastALineOrTheText) {
  const CheckedDocument document =
      CheckedDocument::check("song.upi", "'A c\r\n'A d\x1A'A e\n", PositionEncoding::UTF16);
  for (const Position at :
       {Position{0, 4}, Position{0, 5}, Position{1, 4}, Position{1, 5}, Position{2, 0}}) {
    EXPECT_FALSE(document.reading_at(at).has_value()) << at.line << ":" << at.character;
  }
  // The d just before the 0x1A still belongs to the text.
  EXPECT_TRUE(document.reading_at(Position{1, 3}).has_value());
  const CheckedDocument empty = CheckedDocument::check("song.upi", "", PositionEncoding::UTF16);
  EXPECT_FALSE(empty.reading_at(Position{0, 0}).has_value());
}

}  // namespace
}  // namespace vodiv
