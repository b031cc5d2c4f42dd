#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/document/checked_document.h"
#include "lsp/document/text_edit.h"

namespace vodiv {
namespace {

std::ostream& operator<<(std::ostream& out, Position position) {
  return out << position.line << ':' << position.character;
}

std::ostream& operator<<(std::ostream& out, const FileSettings& settings) {
  out << '{' << int{settings.bend_mode} << ' ' << int{settings.whole_note_count} << ' '
      << int{settings.default_note_count} << ' ' << settings.whole_count_set;
  for (const int8_t entry : settings.key_signature.entries) {
    out << ' ' << int{entry};
  }
  return out << '}';
}

// Everything a document answers from: what it found, where it places it,
// and the state before each line and at each place of the first lines.
std::string described(const CheckedDocument& document) {
  std::ostringstream out;
  for (const PlacedDiagnostic& placed : document.diagnostics()) {
    out << "diagnostic " << code_number(placed.code) << " line " << placed.line_number << ' '
        << placed.column << '-' << placed.end_column << " at " << placed.range.start << '-'
        << placed.range.end << " begin " << placed.begin << ' ' << placed.begin_at << " count "
        << placed.whole_note_count;
    if (const FileSettings* settings = document.settings_of(placed); settings != nullptr) {
      out << ' ' << *settings;
    }
    out << '\n';
  }
  for (const PlacedExpansion& placed : document.expansions()) {
    const Range range = document.range_of(placed);
    out << "construct line " << placed.line_number << ' ' << placed.column << '-'
        << placed.end_column << " at " << range.start << '-' << range.end << ' '
        << document.settings_of(placed) << ' ' << document.expansion_of(placed) << '\n';
  }
  const auto lines = static_cast<uint64_t>(std::count(document.shift_jis().begin(),
                                                      document.shift_jis().end(), '\n')) +
                     2;
  // Every line of a short song; of a long one, enough to cross each
  // checkpoint's stretch.
  const uint64_t step = lines <= 300 ? 1 : 211;
  for (uint64_t line = 1; line <= lines; line += line + 5 >= lines ? 1 : step) {
    const CarriedState state = document.state_before_line(line);
    out << "before " << line << ' ' << state.in_string << ' ' << state.settings;
    if (const auto reading = document.reading_at(Position{static_cast<uint32_t>(line - 1), 9});
        reading.has_value()) {
      out << " l " << reading->place.state.length_command;
    }
    out << '\n';
  }
  for (uint32_t line = 0; line < 12; ++line) {
    for (uint32_t character = 0; character < 24; ++character) {
      const auto reading = document.reading_at(Position{line, character});
      if (reading.has_value()) {
        out << "at " << Position{line, character} << ' ' << int(reading->place.kind) << ' '
            << reading->range.start << '-' << reading->range.end << ' '
            << reading->place.state.length_command << '\n';
      }
    }
  }
  return out.str();
}

// Pieces of songs that carry state across lines, fail, span characters of
// more than one unit, and break lines in each way an editor may.
const std::vector<std::string_view> kPieces = {
    "'A ",      "'B ",  "'D ",      "{ce}4", "{ceg}8,", "{ce}4,10,5", "{c>c}2,16,2", "C96 ",
    "C",        "l8 ",  "l16.",     "{+f}",  "{-}",     "\"",         ";",           " ",
    "\n",       "\r\n", "\r",       "日本",  "😀",       "c4 d8 ",     "{",           "}",
    ",0",       "#32",  "{ce}4,40", "o4 ",   "'A C48 ", "x",          "\n\n",        "#",
    "{cdefg}2", "ｶﾅ",   "'@ ",      "'\"",   "\\\"",    "{+cf}",
};

std::string random_text(std::mt19937& random, size_t pieces) {
  std::string text;
  std::uniform_int_distribution<size_t> pick(0, kPieces.size() - 1);
  for (size_t count = 0; count < pieces; ++count) {
    text += kPieces[pick(random)];
  }
  return text;
}

Range random_range(std::mt19937& random, uint32_t lines) {
  std::uniform_int_distribution<uint32_t> line(0, lines + 1);
  std::uniform_int_distribution<uint32_t> character(0, 30);
  Position start{line(random), character(random)};
  Position end = start;
  if (random() % 3 != 0) {
    end = Position{std::min(lines + 1, start.line + static_cast<uint32_t>(random() % 3)),
                   character(random)};
  }
  if (end < start) {
    std::swap(start, end);
  }
  return Range{start, end};
}

struct EditRun {
  std::string text;
  size_t edits = 0;
  size_t pieces_per_edit = 3;
  PositionEncoding encoding = PositionEncoding::UTF16;
  unsigned seed = 1;
};

// Applies the edit to the document and to the text, and compares the
// document with a whole check of the edited text.
void expect_edit_checks_as_whole(CheckedDocument& document, std::string& text, const Range& range,
                                 std::string_view replacement, PositionEncoding encoding) {
  document.edit("song.upi", range, replacement);
  apply_text_edit(text, range, replacement, encoding);
  const CheckedDocument whole = CheckedDocument::check("song.upi", text, encoding);
  EXPECT_EQ(document.shift_jis(), whole.shift_jis());
  EXPECT_EQ(described(document), described(whole));
}

// Each edit must leave the document a whole check of the edited text gives.
void edit_and_compare(const EditRun& run) {
  std::mt19937 random(run.seed);
  std::string text = run.text;
  CheckedDocument document = CheckedDocument::check("song.upi", text, run.encoding);
  std::string edits;
  for (size_t count = 0; count < run.edits && !testing::Test::HasFailure(); ++count) {
    const auto lines = static_cast<uint32_t>(std::count(text.begin(), text.end(), '\n'));
    const Range range = random_range(random, lines);
    const std::string replacement =
        random() % 4 == 0 ? std::string() : random_text(random, 1 + random() % run.pieces_per_edit);
    std::ostringstream edit;
    edit << range.start << '-' << range.end << " \"" << replacement << "\"\n";
    edits += edit.str();
    SCOPED_TRACE("after the edits\n" + edits);
    expect_edit_checks_as_whole(document, text, range, replacement, run.encoding);
  }
}

TEST(EditDocument, ChecksAgainInPlaceAsAWholeCheckWould) {
  for (unsigned seed = 1; seed <= 40 && !testing::Test::HasFailure(); ++seed) {
    std::mt19937 random(seed);
    EditRun run;
    run.text = random_text(random, 40);
    run.edits = 25;
    run.seed = seed;
    run.encoding = seed % 2 == 0 ? PositionEncoding::UTF8 : PositionEncoding::UTF16;
    SCOPED_TRACE(run.text);
    edit_and_compare(run);
  }
}

// Past a few thousand lines the check stops at the first checkpoint whose
// state comes again, or goes on where an open string, a key signature or an
// l command carries: each edit is undone by the next.
TEST(EditDocument, StopsWhereTheCarriedStateComesBackOnALongSong) {
  std::string text;
  for (int line = 0; line < 4600; ++line) {
    text += line % 500 == 7 ? "'A C96 l8 {ce}4\n" : "'A {ce}4 c8 {ceg}8,\n";
  }
  struct Case {
    Position at;
    std::string_view inserted;
  };
  const std::vector<Case> cases = {
      {{10, 0}, "'\"\n"},  {{10, 3}, "{+f} "},      {{10, 3}, "l4 "},   {{2100, 3}, "{-b}"},
      {{4200, 0}, "'\"a"}, {{4599, 20}, "\n'\"\n"}, {{2040, 3}, "l4 "}, {{3000, 0}, "\n"},
      {{3000, 3}, "C48 "}, {{20, 0}, "'B \"\"\n"},
  };
  CheckedDocument document = CheckedDocument::check("song.upi", text, PositionEncoding::UTF16);
  for (const Case& edit : cases) {
    SCOPED_TRACE(std::string(edit.inserted));
    expect_edit_checks_as_whole(document, text, Range{edit.at, edit.at}, edit.inserted,
                                PositionEncoding::UTF16);
    const auto breaks =
        static_cast<uint32_t>(std::count(edit.inserted.begin(), edit.inserted.end(), '\n'));
    const size_t last_break = edit.inserted.rfind('\n');
    const Position end =
        breaks == 0 ? Position{edit.at.line,
                               edit.at.character + static_cast<uint32_t>(edit.inserted.size())}
                    : Position{edit.at.line + breaks,
                               static_cast<uint32_t>(edit.inserted.size() - last_break - 1)};
    expect_edit_checks_as_whole(document, text, Range{edit.at, end}, "", PositionEncoding::UTF16);
  }
  EditRun run;
  run.text = text;
  run.edits = 8;
  run.pieces_per_edit = 2;
  edit_and_compare(run);
}

// Past a Ctrl-Z the editor's text goes on, but not the tool's: edits before,
// after and of the Ctrl-Z, and characters of more than one unit after it.
TEST(EditDocument, EditsASongWithACtrlZAsAWholeCheckWould) {
  for (const PositionEncoding encoding : {PositionEncoding::UTF16, PositionEncoding::UTF8}) {
    // The emoji is two units of UTF-16 and four of UTF-8; the kanji after
    // it are found past it.
    std::string text = "'A {ce}4\n'B {ceg}4\x1A{ce}4 😀日本\n'C {ce}4\n";
    CheckedDocument document = CheckedDocument::check("song.upi", text, encoding);
    const std::vector<std::pair<Range, std::string_view>> edits = {
        {{{1, 18}, {1, 19}}, ""},           {{{1, 19}, {1, 19}}, "x"},
        {{{2, 0}, {2, 2}}, "'D"},           {{{1, 8}, {1, 8}}, "\n"},
        {{{0, 3}, {0, 3}}, "{c>c}2 "},      {{{2, 8}, {2, 9}}, ""},
        {{{2, 8}, {2, 8}}, "\n'E {ce}8\n"}, {{{3, 0}, {4, 0}}, ""},
        {{{0, 0}, {0, 0}}, "\x1A"},         {{{0, 0}, {0, 1}}, ""},
        {{{1, 3}, {1, 3}}, "{+f}"},
    };
    for (const auto& [range, replacement] : edits) {
      SCOPED_TRACE(std::string(replacement));
      expect_edit_checks_as_whole(document, text, range, replacement, encoding);
    }
  }
}

}  // namespace
}  // namespace vodiv
