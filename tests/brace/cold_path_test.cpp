/*
 * Checks that the two ways to expand a brace construct give identical results on generated input.
 * The random helpers build a settings object and a line. The run helper then takes each path
 * through its own freshly prepared block and gathers code, position, bytes, messages and records
 * into an outcome, and the test compares the two outcomes field by field. All helpers draw from
 * one generator passed by reference, so an added or removed draw changes every later case and can
 * change which result codes are reached.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "brace/brace.h"
#include "brace/walker_way_in.h"
#include "host/byte_buffer.h"
#include "support/byte_doubles.h"

namespace vodiv {
namespace {

// The reporting path alone, given the line as the scanner cuts it.
ResultCode expand_cold(std::string_view line, size_t& read_pos, OutputLine& output_line,
                       const FileSettings& settings, Diagnostics& diagnostics) {
  return expand_brace_cold(whole_line(line, read_pos), read_pos, output_line, settings,
                           diagnostics);
}

// Deterministic pseudo-random numbers (xorshift64), the same on every system.
class Random {
 public:
  uint64_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  // The bound must not be zero, since it divides. A bound of 1 always gives 0 but still uses up a
  // draw.
  size_t below(size_t bound) { return static_cast<size_t>(next() % bound); }
  bool one_in(size_t n) { return below(n) == 0; }
  template <typename T, size_t N>
  const T& pick(const T (&items)[N]) {
    // Repeated entries in a table act as weights. For a braced list the returned reference lasts
    // only until the end of the calling expression, so callers use the value at once.
    return items[below(N)];
  }

 private:
  // Must not be zero: shifts and xors of zero give zero again, and every draw would be the same.
  uint64_t state_ = 0x2545F4914F6CDD1Du;
};

// Every diagnostic record, as text.
class RecordingObserver final : public ConversionObserver {
 public:
  void diagnostic(const DiagnosticRecord& r, std::string_view) override {
    records += std::to_string(code_number(r.code)) + " " + std::to_string(r.line_number) + " " +
               std::to_string(r.begin) + " " + std::to_string(r.column) + " " +
               std::to_string(r.end_column) + " " + std::to_string(r.whole_note_count) + "\n";
  }
  void expansion(const ExpansionRecord&) override { ++expansions; }
  std::string records;
  size_t expansions = 0;
};

struct Outcome {
  ResultCode code = ResultCode::OK;
  size_t read_pos = 0;
  std::string block;
  std::string err;
  std::string records;
  bool warning_written = false;
};

template <typename Expand>
Outcome run(Expand expand, const std::string& line, size_t brace, const FileSettings& settings) {
  CaptureSink err;
  RecordingObserver observer;
  Diagnostics diagnostics;
  diagnostics.console = Console{&err, Charset::SHIFT_JIS};
  diagnostics.base_name = "SONG.MML";
  diagnostics.line_number = 9;
  diagnostics.observer = &observer;
  ByteBuffer block;
  block.append("'B c\r\n");
  // The line starts after the six bytes already in the block, so this has to be built before the
  // text ahead of the brace is appended.
  OutputLine output_line{block, block.size()};
  block.append(line.substr(0, brace));
  Outcome outcome;
  outcome.read_pos = brace;
  outcome.code = expand(line, outcome.read_pos, output_line, settings, diagnostics);
  // Takes the whole block, not just the current line, so a change to the earlier line would show
  // up as well.
  outcome.block = std::string(block.view());
  outcome.err = err.text();
  outcome.records = observer.records;
  outcome.warning_written = diagnostics.warning_written;
  // Neither path is expected to announce an expansion to the observer itself. This is EXPECT
  // because ASSERT returns without a value, which a function returning an Outcome cannot do.
  EXPECT_EQ(observer.expansions, 0u);
  return outcome;
}

// Mostly lengths and fields that fit, with every kind that does not.
std::string number_text(Random& random) {
  static const char* const kFitting[] = {"1", "2",  "4",  "8", "16", "32", "64", "3",
                                         "6", "12", "24", "5", "10", "20", "40", "9"};
  static const char* const kAny[] = {"0",    "00",  "255", "256", "300", "999", "1000",
                                     "0128", "128", "100", "127", "31",  "11",  "96"};
  return random.one_in(6) ? random.pick(kAny) : random.pick(kFitting);
}

std::string hex_text(Random& random) {
  static const char* const kHex[] = {"$10", "$20", "$08", "$FF", "$ff", "$aF", "$00", "$01",
                                     "$1g", "$g1", "$",   "$1",  "$80", "$7f", "$04", "$40"};
  return random.pick(kHex);
}

// One construct, mostly well formed, with some of every kind of fault.
std::string construct(Random& random) {
  std::string text = "{";
  const size_t kNoteCounts[] = {2, 2, 2, 2, 2, 2,  2,  2,  2,  3,  3, 3, 4,
                                4, 5, 6, 7, 8, 10, 12, 16, 17, 20, 1, 0};
  const size_t notes = random.pick(kNoteCounts);
  for (size_t n = 0; n < notes; ++n) {
    if (random.one_in(4)) {
      text.append(random.below(3) + 1, random.one_in(2) ? '<' : '>');
    }
    text += static_cast<char>('a' + random.below(7));
    // The start value is drawn once, before the first pass: two notes in three get no accidental,
    // the others one to three.
    for (size_t a = random.one_in(3) ? random.below(3) + 1 : 0; a > 0; --a) {
      text += random.pick({'+', '-', '='});
    }
    // Rolled for each note, so long constructs are more likely to hold a bad character than short
    // ones.
    if (random.one_in(250)) {
      text += random.pick({' ', 'x', 'C', '4', '\n', '\x82', '#', '{'});
    }
  }
  if (random.one_in(4)) {
    for (size_t m = random.below(3) + 1; m > 0; --m) {
      text += random.pick({'<', '>', '+', '-', '='});
    }
  }
  if (random.one_in(80)) {
    return text;  // unclosed at the end of the line
  }
  text += '}';
  // The length.
  const size_t form = random.below(16);
  // Of the sixteen equally likely forms, two omit the length and eight give a plain number; the
  // rest cover '#', '$' and edge values.
  if (form < 2) {
    // omitted
  } else if (form < 10) {
    text += number_text(random);
  } else if (form < 12) {
    text += '#';
    text += number_text(random);
  } else if (form == 12) {
    text += '#';
    text += hex_text(random);
  } else if (form == 13) {
    text += hex_text(random);
    // Digits straight after a hex number, as in "$104", make the reader settle where the hex part
    // ends.
    if (random.one_in(4)) {
      text += number_text(random);
    }
  } else if (form == 14) {
    text += "#";
  } else {
    text += random.pick({"#0", "#$00", "0", "$00", "1000", "#1"});
  }
  if (random.one_in(3)) {
    text.append(random.one_in(10) ? random.below(12) + 1 : random.below(3) + 1, '.');
  }
  // Delay and speed fields: small ones mostly.
  for (size_t f = random.one_in(2) ? random.below(4) : 0; f > 0; --f) {
    text += ',';
    // Leaves the field empty, so commas can stand side by side or end the construct.
    if (random.one_in(5)) {
      continue;
    }
    text += random.one_in(5) ? number_text(random) : std::to_string(random.below(6) + 1);
  }
  return text;
}

FileSettings settings(Random& random) {
  const uint8_t kWholeCounts[] = {128, 128, 128, 128, 128, 96, 192, 64, 255, 48};
  // Counts under which few lengths fit, now and then.
  const uint8_t kOddWholeCounts[] = {0, 1, 7};
  const uint8_t kDefaultCounts[] = {32, 32, 32, 32, 32, 16, 24, 8, 1, 0, 255, 31, 42};
  FileSettings s;
  s.bend_mode = random.one_in(2) ? BEND_PERIOD : BEND_SEMITONE;
  s.whole_note_count = random.one_in(25) ? random.pick(kOddWholeCounts) : random.pick(kWholeCounts);
  s.default_note_count = random.pick(kDefaultCounts);
  s.whole_count_set = random.one_in(2);
  if (!random.one_in(3)) {
    for (int8_t& entry : s.key_signature.entries) {
      // The draw becomes an int before 1 is taken off, as an unsigned 0 would wrap; the entries
      // are -1, 0 or 1.
      entry = static_cast<int8_t>(static_cast<int>(random.below(3)) - 1);
    }
  }
  return s;
}

// Both paths take the one reader; the fast one reads into tokens held in
// place and hands on whatever may report or has more tokens than that. It
// must give what the cold path gives, byte for byte, for the constructs it
// expands and for those it hands on.
TEST(ColdPath, AgreesWithTheFastPathOnGeneratedConstructs) {
  static const char* const kBefore[] = {"'A ", "'A c d ", "'D l8 ", "'B {ce}4 ", ""};
  // Some endings run on from the construct: "4\n" after "#3" reads as 34, and ",3 c\n" can add a
  // field.
  static const char* const kAfter[] = {" d\n", "\n",     "",    "{ce}4 d\n",
                                       "l8\n", ",3 c\n", "4\n", ".\n"};
  Random random;
  std::set<int> codes;
  size_t expanded_quietly = 0;
  for (int i = 0; i < 8000; ++i) {
    const FileSettings s = settings(random);
    const std::string before = random.pick(kBefore);
    const std::string line = before + construct(random) + random.pick(kAfter);
    SCOPED_TRACE(testing::Message()
                 << "case " << i << ": " << line << " whole " << int{s.whole_note_count}
                 << " default " << int{s.default_note_count} << " mode " << int{s.bend_mode});
    // The brace position is the length of the text before it, not the first '{' in the line,
    // because one of those texts holds a construct of its own.
    const Outcome fast = run(expand_line, line, before.size(), s);
    const Outcome cold = run(expand_cold, line, before.size(), s);
    ASSERT_EQ(fast.code, cold.code);
    ASSERT_EQ(fast.read_pos, cold.read_pos);
    ASSERT_EQ(fast.block, cold.block);
    ASSERT_EQ(fast.err, cold.err);
    ASSERT_EQ(fast.records, cold.records);
    ASSERT_EQ(fast.warning_written, cold.warning_written);
    codes.insert(code_number(fast.code));
    if (fast.code == ResultCode::OK) {
      ++expanded_quietly;
    }
  }
  // The constructs reach every outcome, and most expand without a word.
  const std::set<int> all = {0, 101, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211};
  // Equality works both ways: a code that is never reached fails, and so does one not listed.
  EXPECT_EQ(codes, all);
  EXPECT_GT(expanded_quietly, 2000u);
}

}  // namespace
}  // namespace vodiv
