#include "brace/suffix_limits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brace/brace_reader.h"

namespace vodiv {
namespace {

FileSettings settings_with(uint8_t whole, BendMode mode = BEND_SEMITONE, int f_key = 0) {
  FileSettings settings;
  settings.whole_note_count = whole;
  settings.bend_mode = mode;
  settings.key_signature.entries[5] = static_cast<int8_t>(f_key);  // entry 5 is f
  return settings;
}

constexpr FieldRange kNone{1, 0};

struct Case {
  const char* construct;
  FileSettings settings;
  int count;  // 0: the length does not convert
  int rate;
  FieldRange length;
  FieldRange delay;
  FieldRange speed;
};

// Each range is worked out by hand from the bend's figures.
const std::vector<Case> kBends = {
    // 200 units: one step gives 201, so two are needed.
    {"{ce}4,10,5", settings_with(128), 32, 51, {20, 255}, {1, 22}, {1, 11}},
    // 100 units: one step of 101 fits, so only the room decides.
    {"{cd}4,10,5", settings_with(128), 32, 26, {15, 255}, {1, 27}, {1, 22}},
    // 1200 units need ten steps: no delay or speed gives them in 8 clocks.
    {"{c>>c}16", settings_with(128), 8, 172, {11, 255}, kNone, kNone},
    // 1400 units over 11 steps give 128, one more than a bend takes.
    {"{c>>e}#12", settings_with(128), 12, 128, {13, 255}, kNone, kNone},
    // One clock leaves no room at all.
    {"{ce}#1", settings_with(128), 1, -1, {3, 255}, kNone, kNone},
    // C96 makes a quarter 24 clocks; the delay written is too long for any
    // speed.
    {"{ce}4,40", settings_with(96), 24, -1, {42, 255}, {1, 22}, kNone},
    // 787 units by tone periods need seven steps.
    {"{ce}4", settings_with(128, BEND_PERIOD), 32, 26, {8, 255}, {1, 25}, {1, 4}},
    // The key signature raises f: 300 units need three steps, 250 two.
    {"{cf}#3", settings_with(128), 3, 126, {3, 255}, {1, 1}, {1, 1}},
    {"{cf}#3", settings_with(128, BEND_SEMITONE, 1), 3, 151, {4, 255}, kNone, kNone},
    // A length of 0 clocks does not convert: only the length has a range.
    {"{ce}#0,5", settings_with(128), 0, -1, {7, 255}, kNone, kNone},
};

void expect_range(const FieldRange& got, const FieldRange& want, const char* field) {
  if (want.empty()) {
    EXPECT_TRUE(got.empty()) << field << " " << got.low << "-" << got.high;
    return;
  }
  EXPECT_EQ(got.low, want.low) << field;
  EXPECT_EQ(got.high, want.high) << field;
}

TEST(SuffixLimits, RangesOfEachFieldOfABend) {
  for (const Case& c : kBends) {
    SCOPED_TRACE(c.construct);
    const std::string line = std::string("'A ") + c.construct + " c\n";
    const SuffixLimits limits = suffix_limits(line, 3, c.settings);
    ASSERT_TRUE(limits.readable);
    EXPECT_FALSE(limits.continuous);
    EXPECT_EQ(limits.length.value, c.count);
    EXPECT_EQ(limits.rate, c.rate);
    expect_range(limits.length.allowed, c.length, "length");
    expect_range(limits.delay.allowed, c.delay, "delay");
    expect_range(limits.speed.allowed, c.speed, "speed");
  }
}

// The construct with its length in clocks and both fields written.
std::string bend_text(const std::string& body, int count, int delay, int speed) {
  return body + "#" + std::to_string(count) + "," + std::to_string(delay) + "," +
         std::to_string(speed);
}

bool converts(const std::string& text, const FileSettings& settings) {
  return !read_brace(text, 0, &settings).failed;
}

// At each border the conversion itself agrees: the border converts and one
// step beyond it fails.
TEST(SuffixLimits, TheConversionFailsOneStepPastEachBorder) {
  for (const Case& c : kBends) {
    SCOPED_TRACE(c.construct);
    const std::string line(c.construct);
    const SuffixLimits limits = suffix_limits(line, 0, c.settings);
    const std::string body = line.substr(0, limits.body_end + 1);
    const int delay = limits.delay.value;
    const int speed = limits.speed.value;
    const FieldRange& length = limits.length.allowed;
    EXPECT_TRUE(converts(bend_text(body, length.low, delay, speed), c.settings));
    EXPECT_FALSE(converts(bend_text(body, length.low - 1, delay, speed), c.settings));
    if (limits.length.value == 0) {
      continue;
    }
    const int count = limits.length.value;
    for (const bool is_delay : {true, false}) {
      const FieldRange& range = is_delay ? limits.delay.allowed : limits.speed.allowed;
      const auto with = [&](int value) {
        return bend_text(body, count, is_delay ? value : delay, is_delay ? speed : value);
      };
      if (range.empty()) {
        EXPECT_FALSE(converts(with(1), c.settings)) << (is_delay ? "delay" : "speed");
        continue;
      }
      EXPECT_TRUE(converts(with(range.high), c.settings));
      EXPECT_FALSE(converts(with(range.high + 1), c.settings));
    }
  }
}

TEST(SuffixLimits, ContinuousNotesNeedAClockForEachNote) {
  struct Continuous {
    const char* construct;
    size_t sharing;
    int count;
  };
  const std::vector<Continuous> cases = {
      {"{ceg}4", 3, 32},
      {"{cdefg}#4", 5, 4},
      // Octave marks after the last note take no share.
      {"{cde<}4", 3, 32},
  };
  for (const Continuous& c : cases) {
    SCOPED_TRACE(c.construct);
    const SuffixLimits limits = suffix_limits(c.construct, 0, kInitialSettings);
    ASSERT_TRUE(limits.readable);
    EXPECT_TRUE(limits.continuous);
    EXPECT_EQ(limits.sharing, c.sharing);
    EXPECT_EQ(limits.length.value, c.count);
    expect_range(limits.length.allowed, FieldRange{static_cast<int>(c.sharing), 255}, "length");
    EXPECT_FALSE(limits.delay.written);
  }
}

TEST(SuffixLimits, PlacesEachFieldOfTheSuffix) {
  struct Places {
    const char* construct;
    size_t length_start, length_end;
    bool delay_written;
    size_t delay_start, delay_end;
    bool speed_written;
    size_t speed_start, speed_end;
    size_t end_pos;
  };
  const std::vector<Places> cases = {
      {"{ce}4,10,5 c", 4, 5, true, 6, 8, true, 9, 10, 10},
      {"{ce},,3", 4, 4, true, 5, 5, true, 6, 7, 7},
      {"{ce}8..,2", 4, 7, true, 8, 9, false, 9, 9, 9},
      // A third field stays in the text.
      {"{ce}4,1,2,3", 4, 5, true, 6, 7, true, 8, 9, 9},
      // Continuous notes read no fields.
      {"{ceg}4,2", 5, 6, false, 6, 6, false, 6, 6, 6},
  };
  for (const Places& c : cases) {
    SCOPED_TRACE(c.construct);
    const SuffixLimits limits = suffix_limits(c.construct, 0, kInitialSettings);
    ASSERT_TRUE(limits.readable);
    EXPECT_EQ(limits.length.start, c.length_start);
    EXPECT_EQ(limits.length.end, c.length_end);
    EXPECT_EQ(limits.length.written, c.length_end > c.length_start);
    EXPECT_EQ(limits.delay.written, c.delay_written);
    EXPECT_EQ(limits.delay.start, c.delay_start);
    EXPECT_EQ(limits.delay.end, c.delay_end);
    EXPECT_EQ(limits.speed.written, c.speed_written);
    EXPECT_EQ(limits.speed.start, c.speed_start);
    EXPECT_EQ(limits.speed.end, c.speed_end);
    EXPECT_EQ(limits.end_pos, c.end_pos);
  }
}

TEST(SuffixLimits, BytesThatDoNotReadGiveNoLimits) {
  for (const char* construct : {"{c}4", "{ce}4,0", "{ce}4,1000", "{ce}$1g", "{ce"}) {
    SCOPED_TRACE(construct);
    EXPECT_FALSE(suffix_limits(construct, 0, kInitialSettings).readable);
  }
}

TEST(SuffixLimits, NearestFitIsTheBorderOnTheValuesSide) {
  const FieldRange range{3, 9};
  EXPECT_EQ(nearest_fit(range, 1), 3);
  EXPECT_EQ(nearest_fit(range, 5), 5);
  EXPECT_EQ(nearest_fit(range, 40), 9);
}

}  // namespace
}  // namespace vodiv
