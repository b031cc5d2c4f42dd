#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "brace/brace.h"

namespace vodiv {

namespace {

constexpr int kUnitsPerSemitone = 50;

// 124800 divided by the note's frequency, rounded half down. The pitch is
// taken wide, so pitches far from the first note give long periods instead
// of wrapping.
int64_t compute_tone_period(int pitch) {
  const int n = pitch + 3;
  const int octave = n / 12;
  const int semitone = n - 12 * octave;
  const double frequency =
      27.5 * std::pow(2.0, static_cast<double>(octave)) * std::pow(2.0, semitone / 12.0);
  const double r = 124800.0 / frequency;
  const double whole = std::floor(r);
  return static_cast<int64_t>(whole) + (r - whole > 0.5 ? 1 : 0);
}

// Every pitch a bend can name: 8-bit pitches, raised by an octave at most.
constexpr int kLowestPitch = -128;
constexpr int kHighestPitch = 127 + 12;

// The periods are fixed, so they are worked out once, by the same formula.
int64_t tone_period(int pitch) {
  static const auto periods = [] {
    std::array<int64_t, kHighestPitch - kLowestPitch + 1> table{};
    for (int p = kLowestPitch; p <= kHighestPitch; ++p) {
      table[static_cast<size_t>(p - kLowestPitch)] = compute_tone_period(p);
    }
    return table;
  }();
  return periods[static_cast<size_t>(pitch - kLowestPitch)];
}

}  // namespace

BendFigures bend_figures(const BendRequest& bend) {
  const int8_t start_pitch = bend.start_pitch;
  const int8_t end_pitch = bend.end_pitch;
  const uint8_t count = bend.count;
  const uint8_t delay = bend.delay;
  const uint8_t speed = bend.speed;
  BendFigures figures;
  if (count <= delay) {
    return figures;
  }
  const int span = count - delay;
  if (speed == 0 || span < speed) {
    return figures;
  }
  figures.steps = span / speed;
  if (bend.bend_mode == BEND_SEMITONE) {
    figures.semitones = start_pitch > end_pitch ? start_pitch - end_pitch : end_pitch - start_pitch;
    figures.distance = figures.semitones * kUnitsPerSemitone;
  } else {
    int lo = start_pitch;
    int hi = end_pitch;
    if (start_pitch < 0) {
      lo += 12;
      hi += 12;
    }
    if (lo > hi) {
      std::swap(lo, hi);
    }
    figures.lower_period = tone_period(lo);
    figures.upper_period = tone_period(hi);
    figures.distance = figures.lower_period - figures.upper_period;
  }
  const int64_t rate = figures.distance / figures.steps + 1;
  figures.rate = rate > INT32_MAX ? INT32_MAX : static_cast<int>(rate);
  return figures;
}

int calc_bend_rate(const BendRequest& bend) {
  return bend_figures(bend).rate;
}

}  // namespace vodiv
