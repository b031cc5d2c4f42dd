/*
 * Works out a bend's rate together with the figures it came from. The steps are settled first. The
 * distance is then either a count of semitones in fixed units or the difference of two tone
 * periods read from a constant table, and one shared division turns distance and steps into the
 * rate. Nothing here rejects a rate that is too large; rate_fault judges that.
 */
#include <cstdint>
#include <utility>

#include "brace/brace.h"

namespace vodiv {

namespace {

// 124800 divided by each pitch's frequency, rounded half down, for every
// pitch a bend can name (8-bit pitches, raised by an octave at most). The
// periods are fixed, so they are written out: working them out costs a
// short run more than its whole conversion and a library of its own.
constexpr int64_t kTonePeriods[kHighestTonePitch - kLowestTonePitch + 1] = {
    6203132, 5854977, 5526362, 5216191, 4923429, 4647098, 4386277, 4140094, 3907728, 3688404,
    3481390, 3285995, 3101566, 2927488, 2763181, 2608096, 2461715, 2323549, 2193138, 2070047,
    1953864, 1844202, 1740695, 1642997, 1550783, 1463744, 1381591, 1304048, 1230857, 1161775,
    1096569, 1035023, 976932,  922101,  870348,  821499,  775391,  731872,  690795,  652024,
    615429,  580887,  548285,  517512,  488466,  461051,  435174,  410749,  387696,  365936,
    345398,  326012,  307714,  290444,  274142,  258756,  244233,  230525,  217587,  205375,
    193848,  182968,  172699,  163006,  153857,  145222,  137071,  129378,  122117,  115263,
    108793,  102687,  96924,   91484,   86349,   81503,   76929,   72611,   68536,   64689,
    61058,   57631,   54397,   51344,   48462,   45742,   43175,   40751,   38464,   36305,
    34268,   32344,   30529,   28816,   27198,   25672,   24231,   22871,   21587,   20376,
    19232,   18153,   17134,   16172,   15265,   14408,   13599,   12836,   12115,   11436,
    10794,   10188,   9616,    9076,    8567,    8086,    7632,    7204,    6800,    6418,
    6058,    5718,    5397,    5094,    4808,    4538,    4283,    4043,    3816,    3602,
    3400,    3209,    3029,    2859,    2698,    2547,    2404,    2269,    2142,    2022,
    1908,    1801,    1700,    1604,    1514,    1429,    1349,    1273,    1202,    1135,
    1071,    1011,    954,     900,     850,     802,     757,     715,     675,     637,
    601,     567,     535,     505,     477,     450,     425,     401,     379,     357,
    337,     318,     301,     284,     268,     253,     239,     225,     212,     201,
    189,     179,     169,     159,     150,     142,     134,     126,     119,     113,
    106,     100,     95,      89,      84,      80,      75,      71,      67,      63,
    60,      56,      53,      50,      47,      45,      42,      40,      38,      35,
    33,      32,      30,      28,      27,      25,      24,      22,      21,      20,
    19,      18,      17,      16,      15,      14,      13,      13,      12,      11,
    11,      10,      9,       9,       8,       8,       7,       7,       7,       6,
    6,       6,       5,       5,       5,       4,       4,       4,       4,       4,
    3,       3,       3,       3,       3,       2,       2,       2,       2,       2,
    2,       2,       2,       2,       1,       1,       1,       1};

}  // namespace

// There is no range check: the pitch must lie from kLowestTonePitch to kHighestTonePitch. Pitch 0
// reads entry 128, which is 3816.
int64_t tone_period(int pitch) {
  return kTonePeriods[static_cast<size_t>(pitch - kLowestTonePitch)];
}

// For BEND_SEMITONE, calc_bend_rate repeats this arithmetic in line, so a change to one must be
// made to both.
BendFigures bend_figures(const BendRequest& bend) {
  BendFigures figures;
  figures.steps = bend_steps(bend);
  if (figures.steps == 0) {
    // The rate stays -1, which rate_fault reports as DELAY_TOO_LONG; going on would divide by zero
    // in rate_of.
    return figures;
  }
  if (bend.bend_mode == BEND_SEMITONE) {
    figures.semitones = semitone_interval(bend);
    figures.distance = int64_t{figures.semitones} * kUnitsPerSemitone;
  } else {
    int lo = bend.start_pitch;
    int hi = bend.end_pitch;
    // Only the start note decides the raise, so it is tested before the swap, and both notes move
    // together. From -2 to 3 becomes 10 to 15.
    if (bend.start_pitch < 0) {
      lo += 12;
      hi += 12;
    }
    // A higher pitch never has a longer period, so this order keeps the distance from going
    // negative.
    if (lo > hi) {
      std::swap(lo, hi);
    }
    figures.lower_period = tone_period(lo);
    figures.upper_period = tone_period(hi);
    figures.distance = figures.lower_period - figures.upper_period;
  }
  // Periods 2142 and 1604 are 538 apart; over 23 steps that gives 23 + 1 = 24. Equal pitches give
  // a distance of 0 and a rate of 1.
  figures.rate = rate_of(figures.distance, figures.steps);
  return figures;
}

}  // namespace vodiv
