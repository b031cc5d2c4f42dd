#include "lsp/document/checked_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "check/page_song.h"

namespace vodiv {
namespace {

using Found = std::tuple<int, uint64_t, size_t, size_t>;  // code (0: an expansion), line, columns

std::vector<Found> found_in(const std::string& text) {
  const CheckedDocument document =
      CheckedDocument::check("song.upi", text, PositionEncoding::UTF16);
  std::vector<Found> found;
  for (const PlacedDiagnostic& placed : document.diagnostics()) {
    found.emplace_back(code_number(placed.code), placed.line_number, placed.column,
                       placed.end_column);
  }
  for (const PlacedExpansion& placed : document.expansions()) {
    found.emplace_back(0, placed.line_number, placed.column, placed.end_column);
  }
  return found;
}

// The song with its '@' replaced, built up piece by piece: GCC's -O3 warns
// falsely about a replace() here.
std::string marked(const std::string& song, std::string_view mark) {
  const size_t at = song.find('@');
  std::string text(song, 0, at);
  text.append(mark);
  text.append(song, at + 1);
  return text;
}

TEST(CheckDocument, ACharacterShiftJisCannotHoldReadsLikeAByteMmlIgnores) {
  // Wherever it stands, the emoji's one byte gives what a plain 'Q' gives:
  // it starts, ends and swallows nothing.
  const std::vector<std::string> songs = {
      "'A @{ce}4 {ceg}4\n", "'A {c@e}4\n",     "'@A {ce}4\n",      "'A l@8 {ce}4\n",
      "'A {ce}4,@10\n",     "'A {ce}@4 c\n",   "'A ;@; {ce}4\n",   "'A \"@\" {ce}4\n",
      "'A {+@f} {fg}4\n",   "'A C@96 {ce}4\n", "@\n'A {ce}#@32\n", "'A {ce}4@\n{ceg}4\n",
  };
  for (const std::string& song : songs) {
    SCOPED_TRACE(song);
    EXPECT_EQ(found_in(marked(song, "😀")), found_in(marked(song, "Q")));
  }
}

// A text that holds it, as a source.
class StringSource final : public ByteSource {
 public:
  explicit StringSource(std::string text) : text_(std::move(text)) {}
  ReadResult read(char* data, size_t size) override {
    const size_t count = std::min(size, text_.size() - pos_);
    std::copy_n(text_.data() + pos_, count, data);
    pos_ += count;
    return ReadResult{count, false};
  }

 private:
  std::string text_;
  size_t pos_ = 0;
};

// The document keeps a construct's line as offsets into its text and
// rebuilds it for the hover: it must be the line the conversion saw.
TEST(CheckDocument, RebuildsEachConstructAsTheConversionSawIt) {
  const std::vector<std::string> songs = {
      "'A {ce}4 {ceg}4,\n'D {ce}4\n",
      ";日本\r\n'A ｶﾅ {ce}4,10,5\r\n\r\n'B {c>c}2,16,2 {ceg}8\r\n",
      "'A {ce}4\r{ceg}4\r\n",                 // a lone carriage return
      "'A {ce}4 {ceg}4\x1A{ce}4\n",           // the text ends at the Ctrl-Z
      "'A C96 {+f} {fg}4 l8 {ce}\n'Q {ce}4",  // no line feed at the end
  };
  for (const std::string& song : songs) {
    SCOPED_TRACE(song);
    const CheckedDocument document =
        CheckedDocument::check("song.upi", song, PositionEncoding::UTF16);
    StringSource source(DocumentText(song).shift_jis());
    const PageSong seen = read_page_source("song.upi", source, 0);
    ASSERT_EQ(document.expansions().size(), seen.constructs.size());
    ASSERT_FALSE(seen.constructs.empty());
    for (size_t idx = 0; idx < seen.constructs.size(); ++idx) {
      const ExpansionNote kept = document.note_of(document.expansions()[idx]);
      const PageConstruct& construct = seen.constructs[idx];
      EXPECT_EQ(kept.line_number, construct.line_number) << idx;
      EXPECT_EQ(kept.line, song_line(seen, construct.line_number)) << idx;
      EXPECT_EQ(kept.column, construct.column) << idx;
      EXPECT_EQ(kept.end_column, construct.end_column) << idx;
      EXPECT_EQ(kept.expansion, seen.kinds[construct.kind].expansion) << idx;
      EXPECT_TRUE(kept.settings == seen.kinds[construct.kind].settings) << idx;
    }
  }
}

TEST(CheckDocument, PlacesDiagnosticsAndConstructsInTheEditorsPositions) {
  const CheckedDocument document =
      CheckedDocument::check("song.upi", ";日本\n'A ;語; {ce}4 {ce}4,0\n", PositionEncoding::UTF16);
  ASSERT_EQ(document.expansions().size(), 1U);
  EXPECT_EQ(document.range_of(document.expansions()[0]), (Range{{1, 7}, {1, 12}}));
  ASSERT_EQ(document.diagnostics().size(), 1U);
  EXPECT_EQ(document.diagnostics()[0].code, ResultCode::FIELD_BELOW_1);
  EXPECT_EQ(document.diagnostics()[0].range, (Range{{1, 19}, {1, 20}}));
  EXPECT_EQ(document.expansion_at(Position{1, 11}), &document.expansions()[0]);
  EXPECT_EQ(document.expansion_at(Position{1, 12}), nullptr);
}

}  // namespace
}  // namespace vodiv
