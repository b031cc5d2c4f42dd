#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "brace/brace.h"

namespace vodiv {
namespace {

struct RateCase {
  int8_t start_pitch;
  int8_t end_pitch;
  uint8_t count;
  BendMode mode;
  uint8_t delay;
  uint8_t speed;
  int rate;
};

void PrintTo(const RateCase& c, std::ostream* os) {
  *os << "start " << int{c.start_pitch} << " end " << int{c.end_pitch} << " count " << int{c.count}
      << " mode " << int{c.mode} << " delay " << int{c.delay} << " speed " << int{c.speed};
}

class CalcBendRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(CalcBendRate, GivesTheRate) {
  const RateCase& c = GetParam();
  EXPECT_EQ(
      calc_bend_rate(BendRequest{c.start_pitch, c.end_pitch, c.count, c.mode, c.delay, c.speed}),
      c.rate);
}

// The worked results, with both modes where either applies.
INSTANTIATE_TEST_SUITE_P(
    WorkedResults, CalcBendRate,
    ::testing::Values(
        RateCase{0, 4, 32, BEND_SEMITONE, 1, 1, 7}, RateCase{0, 12, 96, BEND_SEMITONE, 24, 2, 17},
        RateCase{7, 0, 32, BEND_SEMITONE, 16, 1, 22}, RateCase{0, 4, 32, BEND_SEMITONE, 10, 5, 51},
        RateCase{0, 24, 8, BEND_SEMITONE, 1, 1, 172}, RateCase{3, 3, 32, BEND_SEMITONE, 1, 1, 1},
        RateCase{3, 3, 32, BEND_PERIOD, 1, 1, 1}, RateCase{0, 4, 32, BEND_PERIOD, 1, 1, 26},
        RateCase{4, 0, 32, BEND_PERIOD, 1, 1, 26}, RateCase{-1, 4, 32, BEND_PERIOD, 1, 1, 17},
        RateCase{0, -12, 32, BEND_PERIOD, 1, 1, 124}, RateCase{9, 21, 64, BEND_PERIOD, 8, 4, 82}));

// No room for one bend step: count not above delay, or span below speed.
INSTANTIATE_TEST_SUITE_P(NoRoom, CalcBendRate,
                         ::testing::Values(RateCase{0, 4, 1, BEND_SEMITONE, 1, 1, -1},
                                           RateCase{0, 4, 1, BEND_PERIOD, 1, 1, -1},
                                           RateCase{0, 4, 32, BEND_SEMITONE, 20, 13, -1},
                                           RateCase{0, 4, 32, BEND_PERIOD, 20, 13, -1},
                                           // Compared unsigned: 200 is not a small
                                           // negative delay.
                                           RateCase{0, 4, 5, BEND_SEMITONE, 200, 1, -1}));

// Just enough room: the unsigned comparison and a span equal to the speed.
INSTANTIATE_TEST_SUITE_P(StepBoundaries, CalcBendRate,
                         ::testing::Values(
                             // A count of 200 is no negative number: span 100, 200 / 100 = 2.
                             RateCase{0, 4, 200, BEND_SEMITONE, 100, 1, 3},
                             // span 12 equals speed: one step, 200 / 1.
                             RateCase{0, 4, 32, BEND_SEMITONE, 20, 12, 201}));

// With count 2 and delay 1 there is one step, so the rate is the period
// difference plus one and shows each rounded period: period(0) = 3816.
INSTANTIATE_TEST_SUITE_P(Periods, CalcBendRate,
                         ::testing::Values(RateCase{0, 2, 2, BEND_PERIOD, 1, 1, 417},     // 3400
                                           RateCase{0, 4, 2, BEND_PERIOD, 1, 1, 788},     // 3029
                                           RateCase{0, 5, 2, BEND_PERIOD, 1, 1, 958},     // 2859
                                           RateCase{0, 7, 2, BEND_PERIOD, 1, 1, 1270},    // 2547
                                           RateCase{0, 9, 2, BEND_PERIOD, 1, 1, 1548},    // 2269
                                           RateCase{0, 11, 2, BEND_PERIOD, 1, 1, 1795},   // 2022
                                           RateCase{0, 12, 2, BEND_PERIOD, 1, 1, 1909},   // 1908
                                           RateCase{0, 16, 2, BEND_PERIOD, 1, 1, 2303},   // 1514
                                           RateCase{0, 21, 2, BEND_PERIOD, 1, 1, 2682},   // 1135
                                           RateCase{0, -1, 2, BEND_PERIOD, 1, 1, 228},    // 4043
                                           RateCase{0, -12, 2, BEND_PERIOD, 1, 1, 3817},  // 7632
                                           // Raised by 12 to 11 and 16: 2022 - 1514.
                                           RateCase{-1, 4, 2, BEND_PERIOD, 1, 1, 509}));

// 127 is the largest rate the output accepts, so both sides of it matter.
INSTANTIATE_TEST_SUITE_P(
    RateLimit, CalcBendRate,
    ::testing::Values(RateCase{0, 48, 20, BEND_SEMITONE, 1, 1, 127},    // 2400 / 19 = 126
                      RateCase{0, 28, 12, BEND_SEMITONE, 1, 1, 128}));  // 1400 / 11 = 127

// Far-apart pitches give large rates, never wrapped ones.
INSTANTIATE_TEST_SUITE_P(
    FarApart, CalcBendRate,
    ::testing::Values(
        // |-128 - 127| = 255 semitones, 12750 / 31 = 411.
        RateCase{-128, 127, 32, BEND_SEMITONE, 1, 1, 412},
        // period(120) = floor(3.727) + 1 = 4; 3812 / 31 = 122.
        RateCase{0, 120, 32, BEND_PERIOD, 1, 1, 123},
        // n = 127 + 3 = 130 must not wrap: period(127) = 2 (r 2.487); 3814 / 1.
        RateCase{0, 127, 2, BEND_PERIOD, 1, 1, 3815},
        // Raised to 11 and 132 (past 127): period(132) = 2 (r 1.863); 2020 / 31 = 65.
        RateCase{-1, 120, 32, BEND_PERIOD, 1, 1, 66},
        // period(-96): r = 124800 / (27.5 * 2^(-93/12)) = 976932.05, far past 16 bits;
        // 976932 - 3816 = 973116, / 31 = 31390.
        RateCase{0, -96, 32, BEND_PERIOD, 1, 1, 31391},
        // Raised to -88 and 12: period(-88) = 615429 (r 615428.63); 613521 / 31 = 19791.
        RateCase{-100, 0, 32, BEND_PERIOD, 1, 1, 19792}));

// The periods are written out in the tool; here they are worked out again
// from the frequency of each pitch, rounded half down.
TEST(TonePeriod, IsTheFormulaForEveryPitchABendCanName) {
  for (int pitch = kLowestTonePitch; pitch <= kHighestTonePitch; ++pitch) {
    const int n = pitch + 3;
    const int octave = n / 12;
    const int semitone = n - 12 * octave;
    const double frequency =
        27.5 * std::pow(2.0, static_cast<double>(octave)) * std::pow(2.0, semitone / 12.0);
    const double r = 124800.0 / frequency;
    const double whole = std::floor(r);
    const int64_t expected = static_cast<int64_t>(whole) + (r - whole > 0.5 ? 1 : 0);
    EXPECT_EQ(tone_period(pitch), expected) << "pitch " << pitch;
  }
}

}  // namespace
}  // namespace vodiv
