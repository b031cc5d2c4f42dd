#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "brace/brace.h"
#include "brace/walker_way_in.h"
#include "host/byte_buffer.h"
#include "support/byte_doubles.h"
#include "support/tool_texts.h"

namespace vodiv {
namespace {

using tool_text::k101;
using tool_text::k207;
using tool_text::k209;
using tool_text::k210;

// One error report with the "←\n   rest\n" pointer, for SONG.MML line 5.
std::string report(int code, const std::string& message, const std::string& echo,
                   const std::string& rest) {
  return tool_text::error_left("SONG.MML", 5, code, message, echo, rest);
}

using Expand = ResultCode (*)(std::string_view, size_t&, OutputLine&, const FileSettings&,
                              Diagnostics&);

// Both ways in: the one the conversion takes, and the cold path alone, which
// must give the same for every construct.
const std::pair<const char*, Expand> kPaths[] = {{"the walker", expand_line},
                                                 {"expand_brace_cold", expand_brace_cold}};

struct Expanded {
  ResultCode code;
  std::string output_line;
  size_t read_pos;
  std::string err;
};

// Expands the construct at the line's first '{' with an OutputLine that
// already holds the text before it, as the scanner leaves it, after an
// earlier line in the block that must stay as it is.
Expanded expand(const std::string& line, BendMode mode = BEND_SEMITONE,
                const KeySignature& ks = KeySignature{}, Expand path = expand_line) {
  const size_t brace = line.find('{');
  FileSettings settings;
  settings.bend_mode = mode;
  settings.key_signature = ks;
  CaptureSink err;
  Diagnostics diagnostics;
  diagnostics.console = Console{&err, Charset::SHIFT_JIS};
  diagnostics.base_name = "SONG.MML";
  diagnostics.line_number = 5;
  ByteBuffer block;
  block.append("'B c\r\n");
  OutputLine output_line{block, block.size()};
  block.append(line.substr(0, brace));
  Expanded r{ResultCode::OK, "", brace, ""};
  r.code = path(line, r.read_pos, output_line, settings, diagnostics);
  r.output_line = output_line.text();
  r.err = err.text();
  EXPECT_EQ(block.view().substr(0, 6), "'B c\r\n");
  // 101 exactly when a warning was written and no error ended the construct.
  EXPECT_EQ(r.code == ResultCode::WARNING, diagnostics.warning_written && !is_failure(r.code));
  return r;
}

struct OutputCase {
  std::string line;
  BendMode mode;
  std::string expansion;
  std::string rest;  // what follows the construct
  ResultCode code = ResultCode::OK;
};

void check(const OutputCase& c, const KeySignature& ks = KeySignature{}) {
  for (const auto& [name, path] : kPaths) {
    SCOPED_TRACE(std::string(name) + ": " + c.line);
    Expanded r = expand(c.line, c.mode, ks, path);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.output_line, "'A " + c.expansion);
    EXPECT_EQ(c.line.substr(r.read_pos), c.rest);
    if (c.code == ResultCode::OK) {
      EXPECT_EQ(r.err, "");
    }
  }
}

TEST(ExpandBrace, WritesPitchBends) {
  const OutputCase cases[] = {
      {"'A {ce}4 d\n", BEND_SEMITONE, "c4_e1,1,7", " d\n"},
      {"'A {ce} d\n", BEND_SEMITONE, "c_e1,1,7", " d\n"},
      {"'A {ce}#32 d\n", BEND_SEMITONE, "c#32_e1,1,7", " d\n"},
      {"'A {ce}4. d\n", BEND_SEMITONE, "c4._e1,1,5", " d\n"},
      {"'A {ce}#32. d\n", BEND_SEMITONE, "c#48_e1,1,5", " d\n"},
      {"'A {ce}. d\n", BEND_SEMITONE, "c._e1,1,5", " d\n"},
      {"'A {ce}8.. d\n", BEND_SEMITONE, "c8.._e1,1,8", " d\n"},
      {"'A {ce}$10 d\n", BEND_SEMITONE, "c16_e1,1,29", " d\n"},
      {"'A {c>c}2,16,2 d\n", BEND_SEMITONE, "c2_>c16,2,26", " d\n"},
      {"'A {ce}4,10,5 d\n", BEND_SEMITONE, "c4_e10,5,51", " d\n"},
      {"'A {c>e}4 d\n", BEND_SEMITONE, "c4_>e1,1,26", " d\n"},
      {"'A {ce}4 d\n", BEND_PERIOD, "c4_e1,1,26", " d\n"},
      {"'A {c-e}4 d\n", BEND_PERIOD, "c-4_e1,1,17", " d\n"},
      // Count 42: 200 / 41 = 4; the warning is the result.
      {"'A {ce}3 d\n", BEND_SEMITONE, "c3_e1,1,5", " d\n", ResultCode::WARNING},
      // 48 semitones over 19 steps: 2400 / 19 = 126, the largest rate allowed.
      {"'A {c>>>>c}#20 d\n", BEND_SEMITONE, "c#20_>>>>c1,1,127", " d\n"},
      // Marks after the last note follow the bend, in order.
      {"'A {ce<}4 d\n", BEND_SEMITONE, "c4_e1,1,7<", " d\n"},
      // end_pitch 5: 250 / 31 = 8.
      {"'A {ce<+<}4 d\n", BEND_SEMITONE, "c4_e1,1,9<+<", " d\n"},
      // The first two tokens are c and >+; pitches 1 and 16: 750 / 31 = 24.
      {"'A {c>+e}4 d\n", BEND_SEMITONE, "c4_>+1,1,25", " d\n"},
      // The next construct is not swallowed.
      {"'A {ce}4{eg}4 l8\n", BEND_SEMITONE, "c4_e1,1,7", "{eg}4 l8\n"},
      {"'A {ce}4", BEND_SEMITONE, "c4_e1,1,7", ""},
  };
  for (const OutputCase& c : cases) {
    check(c);
  }
}

TEST(ExpandBrace, UsesTheKeySignature) {
  KeySignature f_sharp;
  f_sharp.entries[5] = 1;
  // Pitches 6 and 7: 50 / 31 = 1.
  check({"'A {fg}4 d\n", BEND_SEMITONE, "f4_g1,1,2", " d\n"}, f_sharp);
}

TEST(ExpandBrace, SplitsContinuousNotes) {
  const OutputCase cases[] = {
      {"'A {ceg}4 d\n", BEND_SEMITONE, "c#11e#10g#11", " d\n"},  // R 1, N odd
      {"'A {cdefg}4 d\n", BEND_SEMITONE, "c#6d#7e#6f#7g#6", " d\n"},
      {"'A {cdefga}4 d\n", BEND_SEMITONE, "c#5d#6e#5f#5g#6a#5", " d\n"},
      {"'A {cdefgab}4 d\n", BEND_SEMITONE, "c#5d#4e#5f#4g#5a#4b#5", " d\n"},  // R 3
      {"'A {cdef}#25 d\n", BEND_SEMITONE, "c#6d#7e#6f#6", " d\n"},            // R 1, N even
      // 31 over 6: base 5, R 1, M 4; the token with four left is the third.
      {"'A {cdefga}#31 d\n", BEND_SEMITONE, "c#5d#5e#6f#5g#5a#5", " d\n"},
      {"'A {cdefgabcde}4 d\n", BEND_SEMITONE, "c#3d#3e#4f#3g#3a#3b#3c#4d#3e#3", " d\n"},
      {"'A {cdefgab}#48 d\n", BEND_SEMITONE, "c#7d#7e#7f#6g#7a#7b#7", " d\n"},
      {"'A {cdef}2 d\n", BEND_SEMITONE, "c#16d#16e#16f#16", " d\n"},  // R 0
      {"'A {c>eg}4 d\n", BEND_SEMITONE, "c#11>e#10g#11", " d\n"},
      // The mode does not matter here.
      {"'A {c>eg}4 d\n", BEND_PERIOD, "c#11>e#10g#11", " d\n"},
      // Trailing marks take no share: 32 over 3, then the mark.
      {"'A {cde<}4 d\n", BEND_SEMITONE, "c#11d#10e#11<", " d\n"},
      {"'A {c>+eg}#32 d\n", BEND_SEMITONE, "c#8>+#8e#8g#8", " d\n"},
      // No fields are read: the suffix ends at the first comma.
      {"'A {ceg}4,2,3 d\n", BEND_SEMITONE, "c#11e#10g#11", ",2,3 d\n"},
      {"'A {ceg}3 d\n", BEND_SEMITONE, "c#14e#14g#14", " d\n", ResultCode::WARNING},
  };
  for (const OutputCase& c : cases) {
    check(c);
  }
}

// When the remainder is exactly half the tokens, the odd share is the larger
// one: {cdef}#26 is 6 + 7 + 7 + 6, not 7 + 6 + 6 + 7. Around each tie, one
// fewer or one more takes the other branch.
TEST(ExpandBrace, SplitsAroundTheTieOfRemainderAndRest) {
  const OutputCase cases[] = {
      {"'A {cdef}#26 d\n", BEND_SEMITONE, "c#6d#7e#7f#6", " d\n"},
      {"'A {cdef}#5 d\n", BEND_SEMITONE, "c#1d#2e#1f#1", " d\n"},
      {"'A {cdef}#6 d\n", BEND_SEMITONE, "c#1d#2e#2f#1", " d\n"},
      {"'A {cdef}#7 d\n", BEND_SEMITONE, "c#2d#1e#2f#2", " d\n"},
      {"'A {cdef}#27 d\n", BEND_SEMITONE, "c#7d#6e#7f#7", " d\n"},
      {"'A {cdefga}#8 d\n", BEND_SEMITONE, "c#1d#2e#1f#1g#2a#1", " d\n"},
      {"'A {cdefga}#9 d\n", BEND_SEMITONE, "c#1d#2e#1f#2g#2a#1", " d\n"},
      {"'A {cdefga}#10 d\n", BEND_SEMITONE, "c#2d#1e#2f#2g#1a#2", " d\n"},
      {"'A {cdefga}#38 d\n", BEND_SEMITONE, "c#6d#7e#6f#6g#7a#6", " d\n"},
      {"'A {cdefga}#39 d\n", BEND_SEMITONE, "c#6d#7e#6f#7g#7a#6", " d\n"},
      {"'A {cdefga}#40 d\n", BEND_SEMITONE, "c#7d#6e#7f#7g#6a#7", " d\n"},
      {"'A {cdefgabc}#11 d\n", BEND_SEMITONE, "c#1d#2e#1f#2g#1a#1b#2c#1", " d\n"},
      {"'A {cdefgabc}#12 d\n", BEND_SEMITONE, "c#1d#2e#1f#2g#1a#2b#2c#1", " d\n"},
      {"'A {cdefgabc}#13 d\n", BEND_SEMITONE, "c#2d#1e#2f#1g#2a#2b#1c#2", " d\n"},
      {"'A {cdefgabc}#52 d\n", BEND_SEMITONE, "c#6d#7e#6f#7g#6a#7b#7c#6", " d\n"},
      {"'A {cdefgabcde}#14 d\n", BEND_SEMITONE, "c#1d#2e#1f#2g#1a#2b#1c#1d#2e#1", " d\n"},
      {"'A {cdefgabcde}#15 d\n", BEND_SEMITONE, "c#1d#2e#1f#2g#1a#2b#1c#2d#2e#1", " d\n"},
      {"'A {cdefgabcde}#16 d\n", BEND_SEMITONE, "c#2d#1e#2f#1g#2a#1b#2c#2d#1e#2", " d\n"},
      {"'A {cdefgabcde}#65 d\n", BEND_SEMITONE, "c#6d#7e#6f#7g#6a#7b#6c#7d#7e#6", " d\n"},
      {"'A {cdefgabcdefg}#17 d\n", BEND_SEMITONE, "c#1d#2e#1f#2g#1a#2b#1c#2d#1e#1f#2g#1", " d\n"},
      {"'A {cdefgabcdefg}#18 d\n", BEND_SEMITONE, "c#1d#2e#1f#2g#1a#2b#1c#2d#1e#2f#2g#1", " d\n"},
      {"'A {cdefgabcdefg}#19 d\n", BEND_SEMITONE, "c#2d#1e#2f#1g#2a#1b#2c#1d#2e#2f#1g#2", " d\n"},
      {"'A {cdefgabcdefg}#78 d\n", BEND_SEMITONE, "c#6d#7e#6f#7g#6a#7b#6c#7d#6e#7f#7g#6", " d\n"},
  };
  for (const OutputCase& c : cases) {
    check(c);
  }
}

TEST(ExpandBrace, KeepsLongExpansionsWhole) {
  // 255 over 200: base 1, remainder 55, so R 55 with odd share 2, M 2. The
  // first 54 go to tokens 2, 4, ..., 108, the last to token 199.
  std::string expected;
  for (int token = 1; token <= 200; ++token) {
    bool odd = (token % 2 == 0 && token <= 108) || token == 199;
    expected += odd ? "c#2" : "c#1";
  }
  check({"'A {" + std::string(200, 'c') + "}#255 d\n", BEND_SEMITONE, expected, " d\n"});
}

TEST(ExpandBrace, ReportsOutputErrorsWithTheLeftPointer) {
  Expanded r = expand("'A {c>>c}16 d\n");
  EXPECT_EQ(r.code, ResultCode::RATE_TOO_LARGE);
  EXPECT_EQ(r.err,
            "SONG.MML    (00005)  Error 209\n Pitch Bend \x82\xCC Rate "
            "\x82\xAA\x91\xE5\x82\xAB\x82\xAD\x82\xC8\x82\xE8\x89\xDF\x82\xAC\x82\xDC\x82\xB7"
            "\n\n'A {c>>c}16\x81\xA9\n    d\n\n");

  r = expand("'A {ce}#1 d\n");
  EXPECT_EQ(r.code, ResultCode::DELAY_TOO_LONG);
  EXPECT_EQ(
      r.err,
      "SONG.MML    (00005)  Error 207\n Delay Count "
      "\x82\xAA\x92\xB7\x82\xB7\x82\xAC\x82\xC4 Pitch Bend "
      "\x82\xAA\x8A|\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n\n'A {ce}#1 \x81\xA9\n   d\n\n");

  r = expand("'A {cdef}#3 d\n");
  EXPECT_EQ(r.code, ResultCode::SHARE_BELOW_1);
  EXPECT_EQ(r.err,
            "SONG.MML    (00005)  Error 210\n "
            "\x82\xA2\x82\xAD\x82\xC2\x82\xA9\x82\xCC\x89\xB9\x95\x84\x82\xCC\x83J\x83"
            "E\x83\x93\x83g\x90\x94\x82\xAA 1 \x82\xF0\x89\xBA\x89\xF1\x82\xE8\x82\xDC\x82\xB7"
            "\n\n'A {cdef}#3\x81\xA9\n    d\n\n");
}

struct ErrorCase {
  std::string line;
  BendMode mode;
  ResultCode code;
  std::string err;
};

TEST(ExpandBrace, ReportsRateAndShareErrors) {
  const std::string warning = "SONG.MML    (00005)  Warning : " + k101 + "\n";
  const std::string many_notes = "'A {" + std::string(300, 'c') + "}4";
  const ErrorCase cases[] = {
      // At the end of a line with no line feed the echo is the whole line.
      {"'A {ce}#1", BEND_SEMITONE, ResultCode::DELAY_TOO_LONG, report(207, k207, "'A {ce}#1", "")},
      // The warning for the odd 1 comes first; the error replaces its code.
      {"'A {ce}#1. d\n", BEND_SEMITONE, ResultCode::DELAY_TOO_LONG,
       warning + report(207, k207, "'A {ce}#1. ", "d\n")},
      // 28 semitones over 11 steps: 1400 / 11 = 127, so the rate is 128.
      {"'A {c>>e}#12 d\n", BEND_SEMITONE, ResultCode::RATE_TOO_LARGE,
       report(209, k209, "'A {c>>e}#12", " d\n")},
      // period(-96) is far past 16 bits: (976932 - 3816) / 31 + 1 = 31391.
      {"'A {c<<<<<<<<c}4 d\n", BEND_PERIOD, ResultCode::RATE_TOO_LARGE,
       report(209, k209, "'A {c<<<<<<<<c}4", " d\n")},
      // 300 notes share 32 counts: base 0, not too few notes.
      {many_notes + " d\n", BEND_SEMITONE, ResultCode::SHARE_BELOW_1,
       report(210, k210, many_notes, " d\n")},
  };
  for (const auto& [name, path] : kPaths) {
    for (const ErrorCase& c : cases) {
      SCOPED_TRACE(std::string(name) + ": " + c.line.substr(0, 30));
      Expanded r = expand(c.line, c.mode, KeySignature{}, path);
      EXPECT_EQ(r.code, c.code);
      EXPECT_EQ(r.err, c.err);
    }
  }
}

TEST(ExpandBrace, LeavesOutputAndPositionAloneOnEveryError) {
  const std::pair<std::string, ResultCode> cases[] = {
      {"'A {ce x} d\n", ResultCode::BAD_NOTE_IN_BRACE},
      {"'A {c}4 d\n", ResultCode::TOO_FEW_NOTES},
      {"'A {c", ResultCode::TOO_FEW_NOTES},
      {"'A {ce}# d\n", ResultCode::NO_COUNT_AFTER_SHARP},
      {"'A {ce}#300 d\n", ResultCode::NUMBER_OVER_255},
      {"'A {ce}#0 d\n", ResultCode::COUNT_BELOW_1},
      {"'A {ce}4,256 d\n", ResultCode::FIELD_OVER_255},
      {"'A {ce}4,0 d\n", ResultCode::FIELD_BELOW_1},
      {"'A {ce}4,32 d\n", ResultCode::DELAY_TOO_LONG},
      {"'A {ce}#1 d\n", ResultCode::DELAY_TOO_LONG},
      {"'A {ce}4,10,23 d\n", ResultCode::SPEED_TOO_SLOW},
      {"'A {c>>c}16 d\n", ResultCode::RATE_TOO_LARGE},
      {"'A {cdef}#3 d\n", ResultCode::SHARE_BELOW_1},
      {"'A {ce}$1g d\n", ResultCode::BAD_HEX},
  };
  for (const auto& [name, path] : kPaths) {
    for (const auto& [line, code] : cases) {
      SCOPED_TRACE(std::string(name) + ": " + line);
      Expanded r = expand(line, BEND_SEMITONE, KeySignature{}, path);
      EXPECT_EQ(r.code, code);
      EXPECT_EQ(r.output_line, "'A ");
      EXPECT_EQ(r.read_pos, 3u);
    }
  }
}

}  // namespace
}  // namespace vodiv
