// --explain: each expanded construct with its expansion and the figures that
// made it, and proof that the expansions are what the intermediate file holds.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "check/format.h"
#include "check/page_song.h"
#include "check_support.h"
#include "host/text_file.h"
#include "scanner/scanner.h"

namespace vodiv {
namespace {

using testing::gnu_lines;
using testing::json_lines;
using testing::split_lines;
using testing::StringSink;
using testing::StringSource;

// One source and the whole GNU output it must give with explain on, line ends included, so a
// diagnostic too many or too few fails the case as well.
struct ExplainCase {
  std::string source;
  std::string gnu;
};

// The start of the figures shared by the bends from c to e on parts that count in semitones, at 50
// units each. It stops after the opening parenthesis because the clocks and delay that follow
// differ from case to case.
const char* const kBendOf200 = "4 semitones = 200 units over (";

// Divisions drop their remainder before the next step uses the result. For {ce}4,10,5 the length
// is 128 / 4 = 32 clocks, the steps are (32 - 10) / 5 = 4, and the rate is 200 / 4 + 1 = 51. Where
// notes share a length, the shares must add up to it: 11 + 10 + 11 = 32. A bend's distance is
// positive in both directions, so {ce} and {ec} in tone periods both give 787.
const std::vector<ExplainCase> kExplainCases = {
    {"'A {ce}4,10,5\n",
     "song.upi:1:4: note: {ce}4,10,5 -> c4_e10,5,51 (128 / 4 = 32 clocks; 4 semitones = 200 "
     "units over (32 - delay 10) / speed 5 = 4 steps: rate 200 / 4 + 1 = 51)\n"},
    {"'A {ce}\n", "song.upi:1:4: note: {ce} -> c_e1,1,7 (default length 32 clocks; " +
                      std::string(kBendOf200) +
                      "32 - delay 1) / speed 1 = 31 steps: rate 200 / 31 + 1 = 7)\n"},
    {"'A {ce}.\n",
     "song.upi:1:4: note: {ce}. -> c._e1,1,5 (default length 32 clocks + 1 dot = 48 clocks; " +
         std::string(kBendOf200) + "48 - delay 1) / speed 1 = 47 steps: rate 200 / 47 + 1 = 5)\n"},
    {"'A {ce}4.\n",
     "song.upi:1:4: note: {ce}4. -> c4._e1,1,5 (128 / 4 = 32 clocks + 1 dot = 48 clocks; " +
         std::string(kBendOf200) + "48 - delay 1) / speed 1 = 47 steps: rate 200 / 47 + 1 = 5)\n"},
    {"'A {ce}8..\n",
     "song.upi:1:4: note: {ce}8.. -> c8.._e1,1,8 (128 / 8 = 16 clocks + 2 dots = 28 clocks; " +
         std::string(kBendOf200) + "28 - delay 1) / speed 1 = 27 steps: rate 200 / 27 + 1 = 8)\n"},
    {"'A {ce}#32.\n",
     "song.upi:1:4: note: {ce}#32. -> c#48_e1,1,5 (#32 = 32 clocks + 1 dot = 48 clocks; " +
         std::string(kBendOf200) + "48 - delay 1) / speed 1 = 47 steps: rate 200 / 47 + 1 = 5)\n"},
    {"'A {ce}$10\n", "song.upi:1:4: note: {ce}$10 -> c16_e1,1,29 (128 / 16 = 8 clocks; " +
                         std::string(kBendOf200) +
                         "8 - delay 1) / speed 1 = 7 steps: rate 200 / 7 + 1 = 29)\n"},
    {"'A {c>c}2,16,2\n",
     "song.upi:1:4: note: {c>c}2,16,2 -> c2_>c16,2,26 (128 / 2 = 64 clocks; 12 semitones = 600 "
     "units over (64 - delay 16) / speed 2 = 24 steps: rate 600 / 24 + 1 = 26)\n"},
    {"'A {ce<}4\n", "song.upi:1:4: note: {ce<}4 -> c4_e1,1,7< (128 / 4 = 32 clocks; " +
                        std::string(kBendOf200) +
                        "32 - delay 1) / speed 1 = 31 steps: rate 200 / 31 + 1 = 7)\n"},
    {"'A C96 {+f} {fg}4\n",
     "song.upi:1:13: note: {fg}4 -> f4_g1,1,3 (96 / 4 = 24 clocks; 1 semitone = 50 units over "
     "(24 - delay 1) / speed 1 = 23 steps: rate 50 / 23 + 1 = 3)\n"},
    // A rate of exactly 127 is the largest that expands, and keeps its figures.
    {"'A {c>>>>>d+}#26,1\n",
     "song.upi:1:4: note: {c>>>>>d+}#26,1 -> c#26_>>>>>d+1,1,127 (#26 = 26 clocks; 63 semitones "
     "= 3150 units over (26 - delay 1) / speed 1 = 25 steps: rate 3150 / 25 + 1 = 127)\n"},
    // Tone periods: parts D, E and F.
    {"'D {ce}4\n",
     "song.upi:1:4: note: {ce}4 -> c4_e1,1,26 (128 / 4 = 32 clocks; tone periods 3816 - 3029 = "
     "787 over (32 - delay 1) / speed 1 = 31 steps: rate 787 / 31 + 1 = 26)\n"},
    {"'D {c-e}4\n",
     "song.upi:1:4: note: {c-e}4 -> c-4_e1,1,17 (128 / 4 = 32 clocks; tone periods 2022 - 1514 "
     "= 508 over (32 - delay 1) / speed 1 = 31 steps: rate 508 / 31 + 1 = 17)\n"},
    {"'E {ec}4\n",
     "song.upi:1:4: note: {ec}4 -> e4_c1,1,26 (128 / 4 = 32 clocks; tone periods 3816 - 3029 = "
     "787 over (32 - delay 1) / speed 1 = 31 steps: rate 787 / 31 + 1 = 26)\n"},
    {"'F {a>a}2,8,4\n",
     "song.upi:1:4: note: {a>a}2,8,4 -> a2_>a8,4,82 (128 / 2 = 64 clocks; tone periods 2269 - "
     "1135 = 1134 over (64 - delay 8) / speed 4 = 14 steps: rate 1134 / 14 + 1 = 82)\n"},
    // Continuous notes, with and without remainders.
    {"'A {ceg}4\n",
     "song.upi:1:4: note: {ceg}4 -> c#11e#10g#11 (128 / 4 = 32 clocks shared by 3 notes: 32 / 3 "
     "= 10 remainder 2; shares 11 10 11)\n"},
    {"'A {cdefgab}4\n",
     "song.upi:1:4: note: {cdefgab}4 -> c#5d#4e#5f#4g#5a#4b#5 (128 / 4 = 32 clocks shared by 7 "
     "notes: 32 / 7 = 4 remainder 4; shares 5 4 5 4 5 4 5)\n"},
    {"'A {cdef}#25\n",
     "song.upi:1:4: note: {cdef}#25 -> c#6d#7e#6f#6 (#25 = 25 clocks shared by 4 notes: 25 / 4 = "
     "6 remainder 1; shares 6 7 6 6)\n"},
    {"'A {cdefgabcde}4\n",
     "song.upi:1:4: note: {cdefgabcde}4 -> c#3d#3e#4f#3g#3a#3b#3c#4d#3e#3 (128 / 4 = 32 clocks "
     "shared by 10 notes: 32 / 10 = 3 remainder 2; shares 3 3 4 3 3 3 3 4 3 3)\n"},
    {"'A {cdefgab}#48\n",
     "song.upi:1:4: note: {cdefgab}#48 -> c#7d#7e#7f#6g#7a#7b#7 (#48 = 48 clocks shared by 7 "
     "notes: 48 / 7 = 6 remainder 6; shares 7 7 7 6 7 7 7)\n"},
    {"'A l16 {cdef}\n",
     "song.upi:1:8: note: {cdef} -> c#2d#2e#2f#2 (default length 8 clocks shared by 4 notes: 8 / "
     "4 = 2 remainder 0; shares 2 2 2 2)\n"},
    // Trailing octave marks take no share and follow the expansion.
    {"'A {cde<}4\n",
     "song.upi:1:4: note: {cde<}4 -> c#11d#10e#11< (128 / 4 = 32 clocks shared by 3 notes: 32 / "
     "3 = 10 remainder 2; shares 11 10 11)\n"},
    // A continuous construct reads no delay or speed: the fields stay text.
    {"'A {ceg}4,2,3\n",
     "song.upi:1:4: note: {ceg}4 -> c#11e#10g#11 (128 / 4 = 32 clocks shared by 3 notes: 32 / 3 "
     "= 10 remainder 2; shares 11 10 11)\n"},
    // Notes come in file order among the diagnostics: a construct's warning first.
    {"'A {ce}3 {ceg}8\n",
     "song.upi:1:4: warning: the count is not a whole number: the length does not divide evenly "
     "[101]\nsong.upi:1:4: note: {ce}3 -> c3_e1,1,5 (128 / 3 = 42 clocks; " +
         std::string(kBendOf200) +
         "42 - delay 1) / speed 1 = 41 steps: rate 200 / 41 + 1 = 5)\n"
         "song.upi:1:10: note: {ceg}8 -> c#5e#6g#5 (128 / 8 = 16 clocks shared by 3 notes: 16 / "
         "3 = 5 remainder 1; shares 5 6 5)\n"},
    // What was expanded before the error is still shown.
    {"'A {ce}4 {c}\n", "song.upi:1:4: note: {ce}4 -> c4_e1,1,7 (128 / 4 = 32 clocks; " +
                           std::string(kBendOf200) +
                           "32 - delay 1) / speed 1 = 31 steps: rate 200 / 31 + 1 = 7)\n"
                           "song.upi:1:13: error: a brace needs at least two notes [201]\n"},
};

TEST(CheckExplain, NotesWithTheirFigures) {
  for (const ExplainCase& test : kExplainCases) {
    SCOPED_TRACE(test.source);
    // The true turns explain on; by default gnu_lines leaves it off and these notes would not be
    // asked for.
    EXPECT_EQ(gnu_lines(test.source, true), test.gnu);
  }
}

// Checks that the figures shown in the text notes also reach the JSON output as separate fields,
// one record to a line.
TEST(CheckExplain, JsonRecords) {
  struct Case {
    std::string source;
    std::string json;
  };
  // Columns count from 1 and the end column is one past the construct: {ce}4,10,5 is ten
  // characters long, so it runs from 4 to 14. The three cases cover the three shapes of a record:
  // a bend in semitones, a bend with its two tone periods, and shares without a bend. In the
  // second, 96 / 4 = 24 clocks and a dot make 36, which leaves 35 steps and a rate of 787 / 35 + 1
  // = 23.
  const Case cases[] = {
      {"'A {ce}4,10,5\n",
       R"({"kind":"expansion","file":"song.upi","line":1,"column":4,"end_column":14,)"
       R"("byte_column":4,"byte_end_column":14,"source":"{ce}4,10,5","expansion":"c4_e10,5,51","clocks":32,"whole_note_count":128,)"
       R"("dots":0,"bend":{"mode":"semitone","distance":200,"semitones":4,"delay":10,)"
       R"("speed":5,"steps":4,"rate":51}})"},
      {"'D C96 {ce}4.\n",
       R"({"kind":"expansion","file":"song.upi","line":1,"column":8,"end_column":14,)"
       R"("byte_column":8,"byte_end_column":14,"source":"{ce}4.","expansion":"c4._e1,1,23","clocks":36,"whole_note_count":96,)"
       R"("dots":1,"bend":{"mode":"period","distance":787,"periods":[3816,3029],"delay":1,)"
       R"("speed":1,"steps":35,"rate":23}})"},
      {"'A {cdef}#25\n",
       R"({"kind":"expansion","file":"song.upi","line":1,"column":4,"end_column":13,)"
       R"("byte_column":4,"byte_end_column":13,"source":"{cdef}#25","expansion":"c#6d#7e#6f#6","clocks":25,"whole_note_count":128,)"
       R"("dots":0,"shares":[6,7,6,6]})"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.source);
    const std::string json = json_lines(test.source, true);
    const std::vector<std::string> lines = split_lines(json);
    // This has to stop the test on a mismatch, because the lines below index the first element.
    ASSERT_EQ(lines.size(), 1u) << json;
    // accept reports bad JSON without throwing, so a malformed record fails here with its text
    // shown and never reaches parse.
    ASSERT_TRUE(nlohmann::json::accept(lines[0])) << lines[0];
    // Comparing parsed values leaves key order and spacing out of the test; names, values and the
    // order inside arrays still count.
    EXPECT_EQ(nlohmann::json::parse(lines[0]), nlohmann::json::parse(test.json));
  }
}

// The source with every construct of its page replaced by the expansion
// recorded for its kind, in the intermediate file's line ends.
std::string rebuild_intermediate(const std::string& source) {
  StringSource input(source);
  // The constructs are taken from the page reader, not found again here, so their positions and
  // recorded expansions are under test too.
  const PageSong song = read_page_source("song.upi", input, 0);
  const std::vector<std::string> lines = split_lines(source);
  std::string rebuilt;
  // Runs on across lines and never goes back, so the constructs must come sorted by line and then
  // by column. One out of order would hold up those after it, and their source text would stay in
  // the result unexpanded.
  size_t next = 0;
  for (size_t idx = 0; idx < lines.size(); ++idx) {
    size_t copied = 0;
    // Line numbers count from 1 and idx from 0, hence the + 1.
    for (; next < song.constructs.size() && song.constructs[next].line_number == idx + 1; ++next) {
      const PageConstruct& construct = song.constructs[next];
      // Here the columns serve as byte offsets from 0 with an exclusive end, unlike those in the
      // reports. In "'A {ce}4{eg}4" the first construct covers 3 to 8 and the second 8 to 13: the
      // first pass copies "'A " before its expansion, and the second copies nothing in between.
      rebuilt += lines[idx].substr(copied, construct.column - copied) +
                 song.kinds[construct.kind].expansion;
      copied = construct.end_column;
    }
    // Copies what follows the last construct, or the whole line when it has none.
    rebuilt += lines[idx].substr(copied);
    // split_lines drops the line feeds, so the last line gets an end only if the source had one.
    // back() needs a source that isn't empty, which holds here because an empty one gives no lines
    // to loop over.
    if (idx + 1 < lines.size() || source.back() == '\n') {
      rebuilt += "\r\n";
    }
  }
  return rebuilt;
}

// The other side of the comparison: the same source put through preprocess_file, with the result
// caught in memory.
std::string converted(const std::string& source) {
  StringSource input(source);
  TextReader reader = make_text_reader(input);
  StringSink output;
  TextWriter writer = make_text_writer(output);
  // These checks are EXPECT and not ASSERT because a fatal assertion can't be used in a function
  // that returns a value. After a failure the text is still returned and compared.
  EXPECT_FALSE(is_failure(preprocess_file(reader, writer, "song.upi", Console{})));
  // Finishing comes before the output is read, so the comparison sees the text after the writer's
  // last step.
  EXPECT_TRUE(finish_text(writer));
  return output.text;
}

std::string demo_song() {
  // Binary mode keeps the file's bytes as they are, with no line end translation. A file that
  // can't be opened gives an empty string, which the calling test checks for.
  std::ifstream in(VODIV_EXAMPLES "/demo.upi", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Ties the page's record of each expansion to the converter's real output: text rebuilt from the
// one must equal the other byte for byte.
TEST(CheckExplain, ExpansionsAreWhatTheIntermediateFileHolds) {
  std::vector<std::string> sources = {demo_song()};
  for (const ExplainCase& test : kExplainCases) {
    // Cases that report an error are left out, since converted expects the conversion to succeed.
    // The {ce}3 case only warns, so it stays in.
    if (test.gnu.find("error:") == std::string::npos) {
      sources.push_back(test.source);
    }
  }
  // Adds what the table lacks: constructs that touch, a changed default length after them, braces
  // behind a semicolon, and a last line without a line feed.
  sources.push_back("'A {ce}4{eg}4 l8 {ceg}\n; {ce}4 outside a part\n'D {c>c}2 ;{ce}4; {ce}4");
  // Without this, a missing demo file would pass unnoticed, as an empty source could compare equal
  // on both sides.
  ASSERT_GT(demo_song().size(), 0u);
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    EXPECT_EQ(rebuild_intermediate(source), converted(source));
  }
}

}  // namespace
}  // namespace vodiv
