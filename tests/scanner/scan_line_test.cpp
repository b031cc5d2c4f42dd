/*
 * Runs short MML texts through the line scanner and checks both what it writes and what it
 * remembers. Apart from one test that feeds a whole stretch in a single call, texts go through
 * scan_text, which passes one line at a time to the same scanner, so state left by one line shows
 * on the next. A command is copied through unchanged, so the output cannot tell whether it was
 * acted on; the settings can, usually because l8 turns the default note count from 32 into 16. One
 * table holds texts that come out as they went in, another holds texts whose constructs are
 * expanded, and the single tests cover part letters, warnings, line numbers and very long lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "scanner/scan_text.h"
#include "scanner/scanner.h"
#include "support/byte_doubles.h"

namespace vodiv {
namespace {

using namespace std::string_view_literals;

// Lines whose converted text is the source itself; what the scanner took
// note of shows in the settings.
struct ContextCase {
  // Becomes the suffix of the test's name, so it must be unique within its table and hold only
  // letters, digits and underscores.
  const char* name;
  // A view, so that NUL bytes can be part of the text. Such cases need the sv suffix, because a
  // plain literal would be cut at its first NUL.
  std::string_view source;
  // Stays at 32 until an l inside a part is taken; l8 then gives 128 / 8 = 16. An l4 gives 32
  // again, so a count of 32 alone does not prove that an l4 was skipped.
  int default_note_count;
  // 128 unless a C was taken. A C does not rescale a default count already set: in
  // StringOverTwoLines l8 gives 16, and the C64 on the next line leaves it there.
  int whole_note_count;
  // Set by the header letter alone, even where no part opens: "'D" at the end of the text still
  // gives BEND_PERIOD.
  BendMode bend_mode;
};

class Contexts : public testing::TestWithParam<ContextCase> {};

// Cases here must scan without a warning, as any diagnostic fails them. The comparison with the
// source works because scan_text has already turned CR LF back into plain line feeds.
TEST_P(Contexts, CopyTheLineAndTakeOnlyPartCommands) {
  const ContextCase& c = GetParam();
  ScanRun run = scan_text(c.source);
  EXPECT_EQ(run.result, ResultCode::OK);
  EXPECT_EQ(run.diagnostics, "");
  EXPECT_EQ(run.output, c.source);
  EXPECT_EQ(run.settings.default_note_count, c.default_note_count);
  EXPECT_EQ(run.settings.whole_note_count, c.whole_note_count);
  EXPECT_EQ(run.settings.bend_mode, c.bend_mode);
}

// In StringOverThreeLines the whole count is the proof: had the C96 inside the string been taken,
// it would be 96 and the l4 would give 24.
INSTANTIATE_TEST_SUITE_P(
    ScanLine, Contexts,
    testing::Values(
        ContextCase{"HeaderOpensPart", "'A l8 c d\n", 16, 128, BEND_SEMITONE},
        ContextCase{"HeaderAloneSetsModeOnly", "'D\nl8 c\n", 32, 128, BEND_PERIOD},
        ContextCase{"HeaderAloneThenNextLine", "'A\nl8 c\n", 32, 128, BEND_SEMITONE},
        ContextCase{"LowerCaseLetterIsNoHeader", "'a l8\n", 32, 128, BEND_SEMITONE},
        ContextCase{"HeaderRunsThroughTab", "'D c\n'ABC\tl8\n", 16, 128, BEND_SEMITONE},
        ContextCase{"HeaderWithoutGapAtEnd", "'D", 32, 128, BEND_PERIOD},
        ContextCase{"ApostropheEndsPart", "'A c 'x l8\n", 32, 128, BEND_SEMITONE},
        ContextCase{"SecondHeaderOnLine", "'A c 'D l8\n", 16, 128, BEND_PERIOD},
        ContextCase{"PartEndsWithLine", "'A c\nl8\n", 32, 128, BEND_SEMITONE},
        // The string runs over the first line: the quote after the backslash
        // does not close it, so C96 is inside it.
        ContextCase{"StringOverTwoLines", "'\"abc\\\"def\nC96 \"'A l8\n'A C64\n", 16, 64,
                    BEND_SEMITONE},
        ContextCase{"StringOverThreeLines", "'\"a\n'A C96\n\" 'A l4\n", 32, 128, BEND_SEMITONE},
        ContextCase{"BackslashPairStillEscapes", "'\"a\\\\\" 'A l8 \"\n", 32, 128, BEND_SEMITONE},
        ContextCase{"QuoteFirstOnLineCloses", "'\"abc\n\"'A l8\n", 16, 128, BEND_SEMITONE},
        ContextCase{"EmptyStringCloses", "'\"\"\n'A l8\n", 16, 128, BEND_SEMITONE},
        ContextCase{"EmptyStringLeavesLineTop", "'A c '\"\" l8\n", 32, 128, BEND_SEMITONE},
        ContextCase{"StringHidesHeader", "'\"'A l8\" l4\n", 32, 128, BEND_SEMITONE},
        ContextCase{"UnclosedStringAtEnd", "'\"abc\n'A l8\n", 32, 128, BEND_SEMITONE},
        ContextCase{"CommentKeepsPart", "'A c ;l4; d l8\n", 16, 128, BEND_SEMITONE},
        ContextCase{"CommentNotActedOn", "'A l8 ;l4; d\n", 16, 128, BEND_SEMITONE},
        ContextCase{"CommentToEndOfLine", "'A c ;l4 d\n", 32, 128, BEND_SEMITONE},
        ContextCase{"CommentHidesApostrophe", "'A ;'x; l8\n", 16, 128, BEND_SEMITONE},
        ContextCase{"CommentAtLineTop", ";'A; l8\n", 32, 128, BEND_SEMITONE},
        ContextCase{"CommentEndsWithLine", "'A ;x\n'A l8\n", 16, 128, BEND_SEMITONE},
        ContextCase{"ApostropheBeforeComment", "';'A l8;\n", 32, 128, BEND_SEMITONE},
        ContextCase{"BraceOutsidePart", "{ce}4\n", 32, 128, BEND_SEMITONE},
        ContextCase{"BraceWithUpperCase", "'A {x}\n", 32, 128, BEND_SEMITONE},
        ContextCase{"BraceWithSpace", "'A { c e}\n", 32, 128, BEND_SEMITONE},
        // The byte after a '{' that starts nothing is copied unexamined.
        ContextCase{"DoubleBracePassesThrough", "'A {{ce}}4 l8\n", 16, 128, BEND_SEMITONE},
        ContextCase{"ByteAfterBraceUnexamined", "'A {l8\n", 32, 128, BEND_SEMITONE},
        ContextCase{"BraceAtEndOfText", "'A {", 32, 128, BEND_SEMITONE},
        ContextCase{"LengthAfterKeySignature", "'A {+f}l8\n", 16, 128, BEND_SEMITONE},
        ContextCase{"UnclosedKeySignature", "'A {-b l8\n", 32, 128, BEND_SEMITONE},
        ContextCase{"NulIsOrdinary", "'A c\0 l8\n"sv, 16, 128, BEND_SEMITONE},
        ContextCase{"NulInString", "'\"a\0\" 'A l8\n"sv, 16, 128, BEND_SEMITONE},
        ContextCase{"NulBeforeHeader", "\0'A l8\n\0"sv, 16, 128, BEND_SEMITONE}),
    [](const testing::TestParamInfo<ContextCase>& info) { return std::string(info.param.name); });

// The count of 16 shows that the part opened, since l8 is ignored outside one.
TEST(ScanLine, EveryPartLetterSetsItsBendModeAndOpensThePart) {
  struct Letter {
    char letter;
    BendMode mode;
  };
  const Letter letters[] = {
      {'D', BEND_PERIOD},   {'E', BEND_PERIOD},   {'F', BEND_PERIOD},   {'A', BEND_SEMITONE},
      {'B', BEND_SEMITONE}, {'C', BEND_SEMITONE}, {'G', BEND_SEMITONE}, {'H', BEND_SEMITONE},
      {'I', BEND_SEMITONE}, {'J', BEND_SEMITONE}, {'K', BEND_SEMITONE}, {'X', BEND_SEMITONE},
      {'Y', BEND_SEMITONE}, {'Z', BEND_SEMITONE},
  };
  for (const Letter& l : letters) {
    // Start from the other mode so that every letter has to change it.
    std::string source = l.mode == BEND_PERIOD ? "'A c\n" : "'D c\n";
    source += std::string("'") + l.letter + " l8\n";
    ScanRun run = scan_text(source);
    EXPECT_EQ(run.settings.bend_mode, l.mode) << l.letter;
    EXPECT_EQ(run.settings.default_note_count, 16) << l.letter;
  }
}

// The first line sets BEND_PERIOD, which is not the starting mode, so a scanner that reset the
// mode on an unknown letter would fail here as well as one that changed it.
TEST(ScanLine, OtherBytesAfterApostropheKeepTheModeAndMakeNoPart) {
  for (const char* letter : {"d", "L", "W", "1", "@", "\t"}) {
    ScanRun run = scan_text(std::string("'D c\n'") + letter + " l8\n");
    EXPECT_EQ(run.settings.bend_mode, BEND_PERIOD) << letter;
    EXPECT_EQ(run.settings.default_note_count, 32) << letter;
  }
}

struct ExpansionCase {
  const char* name;
  // Owns its bytes, unlike the source in ContextCase, because some cases are joined at run time
  // and a view of the joined temporary would dangle.
  std::string source;
  std::string output;
  // Expanding a construct does not change this: after {ce}4 alone it is still 32.
  int default_note_count;
};

class Expansions : public testing::TestWithParam<ExpansionCase> {};

TEST_P(Expansions, ReplaceTheConstructAndScanOn) {
  const ExpansionCase& c = GetParam();
  ScanRun run = scan_text(c.source);
  EXPECT_EQ(run.result, ResultCode::OK);
  EXPECT_EQ(run.diagnostics, "");
  EXPECT_EQ(run.output, c.output);
  EXPECT_EQ(run.settings.default_note_count, c.default_note_count);
}

// {ce}4 becomes c4_e1,1,7, and the ",2" in RoadOfOneLine replaces the first 1 after the e. The l8
// placed behind a construct shows that scanning resumed at the right byte.
INSTANTIATE_TEST_SUITE_P(
    ScanLine, Expansions,
    testing::Values(
        ExpansionCase{"RoadOfOneLine", "'A l8 {ce}4,2 c\n", "'A l8 c4_e2,1,7 c\n", 16},
        // After an expansion the next byte is examined: the second construct
        // and the l8 are both taken.
        ExpansionCase{"ConstructAfterConstruct", "'A {ce}4{eg}4 l8\n", "'A c4_e1,1,7e4_g1,1,5 l8\n",
                      16},
        ExpansionCase{"CommentAfterConstruct", "'A {ce}4;x{cd};\n", "'A c4_e1,1,7;x{cd};\n", 32},
        ExpansionCase{"LengthRightAfterConstruct", "'A {ce}4l8\n", "'A c4_e1,1,7l8\n", 16},
        ExpansionCase{"ConstructEndsText", "'A {ce}4", "'A c4_e1,1,7", 32},
        ExpansionCase{"SecondLineOfPart", "'A c\n'B {ce}4 d\n", "'A c\n'B c4_e1,1,7 d\n", 32},
        ExpansionCase{"ConstructAfterKeySignature", "'A {+f}{ce}4\n", "'A {+f}c4_e1,1,7\n", 32},
        // A long line is one line: the construct far into it is still in the part.
        ExpansionCase{"ConstructAfterByte600", "'A " + std::string(600, 'r') + "{ce}4\n",
                      "'A " + std::string(600, 'r') + "c4_e1,1,7\n", 32}),
    [](const testing::TestParamInfo<ExpansionCase>& info) { return std::string(info.param.name); });

TEST(ScanLine, KeySignatureFollowedByLengthTakesBoth) {
  ScanRun run = scan_text("'A {+f}l8\n");
  // Entries are indexed from the letter a, so f is entry 5, and 1 stands for the sharp.
  EXPECT_EQ(run.settings.key_signature.entries[5], 1);
  EXPECT_EQ(run.settings.default_note_count, 16);
}

TEST(ScanLine, WarningStaysCountedAfterCleanConstruct) {
  ScanRun run = scan_text("'A l3\n'A {ce}4\n'B c\n");
  EXPECT_EQ(run.result, ResultCode::WARNING);
  EXPECT_EQ(run.diagnostics, warning_line(1));
  EXPECT_EQ(run.output, "'A l3\n'A c4_e1,1,7\n'B c\n");
}

TEST(ScanLine, LineNumbersCountEditorLinesAfterALongLine) {
  const std::string long_line = "'A " + std::string(600, 'r') + "\n";
  ScanRun run = scan_text(long_line + "'A c\n'A l3\n");
  EXPECT_EQ(run.result, ResultCode::WARNING);
  EXPECT_EQ(run.diagnostics, warning_line(3));
  EXPECT_EQ(run.output, long_line + "'A c\n'A l3\n");
}

// Fed as one stretch, as the file loop feeds it: a '{' right before a line
// feed leaves the feed to end its line, or the lines would run together.
TEST(ScanLine, BraceRightBeforeALineFeedEndsItsLine) {
  CaptureSink err;
  Scanner scanner = make_scanner(Console{&err, Charset::SHIFT_JIS}, "SONG.MML");
  ByteBuffer block;
  // scan_text would not do here: it ends each call at the line feed, so no following line could
  // run into it. If the '{' took the feed as its unexamined next byte, the first part would stay
  // open and the later lines would be numbered too low.
  EXPECT_EQ(scan_unpadded(scanner, "'A {\n'A {\nl8 c\n'A l3", block), ResultCode::WARNING);
  EXPECT_EQ(block.view(), "'A {\r\n'A {\r\nl8 c\r\n'A l3");
  EXPECT_EQ(err.text(), warning_line(4));
  EXPECT_EQ(scanner.diagnostics.line_number, 4u);
  EXPECT_FALSE(scanner.carried.in_string);
}

TEST(ScanLine, LongLineStaysInPartToItsEnd) {
  ScanRun run = scan_text("'A " + std::string(600, 'r') + " l8\n");
  EXPECT_EQ(run.settings.default_note_count, 16);
}

// The l8 counts only if the closing quote is found after 700 bytes; otherwise the header would
// still be inside the string and the count would stay 32.
TEST(ScanLine, LongStringClosesFarIntoItsLine) {
  ScanRun run = scan_text("'\"" + std::string(700, 's') + "\" 'A l8\n");
  EXPECT_EQ(run.settings.default_note_count, 16);
}

}  // namespace
}  // namespace vodiv
