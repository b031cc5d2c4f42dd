#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "brace/brace.h"

namespace vodiv {

namespace {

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
  BendFigures figures;
  figures.steps = bend_steps(bend);
  if (figures.steps == 0) {
    return figures;
  }
  if (bend.bend_mode == BEND_SEMITONE) {
    figures.semitones = semitone_interval(bend);
    figures.distance = int64_t{figures.semitones} * kUnitsPerSemitone;
  } else {
    int lo = bend.start_pitch;
    int hi = bend.end_pitch;
    if (bend.start_pitch < 0) {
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
  figures.rate = rate_of(figures.distance, figures.steps);
  return figures;
}

}  // namespace vodiv
