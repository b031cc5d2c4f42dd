#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "diag/diagnostics.h"
#include "mml/line_text.h"
#include "mml/notes.h"
#include "mml/output_line.h"
#include "mml/result_code.h"
#include "mml/settings.h"

namespace vodiv {

// The one rule of where a construct starts: a '{' followed by a note letter
// or an octave mark (a sign after it makes a key signature instead).
inline bool opens_construct(char after_brace) {
  return has_class(after_brace, NOTE_LETTER | OCTAVE_MARK);
}

inline bool starts_construct(std::string_view text, size_t brace_pos) {
  return brace_pos + 1 < text.size() && text[brace_pos] == '{' &&
         opens_construct(text[brace_pos + 1]);
}

// Tokens a construct holds without memory of its own; more are rare.
inline constexpr size_t kTokensInPlace = 16;

// The tokens of one construct, as views into the source line. They lie end
// to end, so each is kept as the offset where it ends; the first few offsets
// are kept in the list itself, so a usual construct needs no memory of its own.
class NoteTokenList {
 public:
  NoteTokenList() = default;
  // Only the offsets in use are copied; the others are never read.
  NoteTokenList(const NoteTokenList& other)
      : base_(other.base_), size_(other.size_), spilled_(other.spilled_) {
    std::copy_n(other.in_place_, size_ == 0 ? 0 : std::min(size_, kInPlace) + 1, in_place_);
  }
  NoteTokenList& operator=(const NoteTokenList& other) {
    base_ = other.base_;
    size_ = other.size_;
    spilled_ = other.spilled_;
    std::copy_n(other.in_place_, size_ == 0 ? 0 : std::min(size_, kInPlace) + 1, in_place_);
    return *this;
  }

  // The first token will start at `first`.
  void start(const char* first) {
    base_ = first;
    in_place_[0] = 0;
  }
  // Ends the latest token just before `end`; the next one starts there.
  void push_back(const char* end) {
    const auto offset = static_cast<size_t>(end - base_);
    if (size_ < kInPlace) {
      in_place_[size_ + 1] = offset;
      ++size_;
    } else {
      spill(offset);
    }
  }
  size_t size() const { return size_; }
  std::string_view operator[](size_t index) const {
    const size_t* bounds = this->bounds();
    return {base_ + bounds[index], bounds[index + 1] - bounds[index]};
  }
  // The tokens as they stand, for a loop over them; valid until the next push.
  struct View {
    const char* base;
    const size_t* bounds;
    std::string_view operator[](size_t index) const {
      return {base + bounds[index], bounds[index + 1] - bounds[index]};
    }
  };
  View view() const { return View{base_, bounds()}; }
  bool overflowed() const { return false; }  // it grows instead
  // Tokens first to last, as one run.
  std::string_view run(size_t first, size_t last) const {
    const std::string_view from = (*this)[first];
    const std::string_view to = (*this)[last];
    return {from.data(), static_cast<size_t>(to.data() + to.size() - from.data())};
  }

 private:
  // Token i runs from bounds()[i] to bounds()[i + 1], counted from base_.
  const size_t* bounds() const { return size_ <= kInPlace ? in_place_ : spilled_.data(); }

  void spill(size_t offset) {
    if (size_ == kInPlace) {
      spilled_.assign(in_place_, in_place_ + kInPlace + 1);
    }
    spilled_.push_back(offset);
    ++size_;
  }

  static constexpr size_t kInPlace = kTokensInPlace;
  const char* base_ = nullptr;
  size_t size_ = 0;
  // Where each token begins and the last one ends. Left unset until used: a
  // construct pays nothing for offsets it does not need.
  size_t in_place_[kInPlace + 1];
  std::vector<size_t> spilled_;
};

// The first tokens of a construct, held in place and never more: a list
// that overflows says so, and the construct is read again with a list that
// grows. The line walker reads with it, so that nothing of a quiet reading
// leaves the registers.
template <size_t kSlots>
class InPlaceTokens {
 public:
  void start(const char* first) {
    base_ = first;
    bounds_[0] = 0;
  }
  void push_back(const char* end) {
    if (size_ == kSlots) {
      overflowed_ = true;
      return;
    }
    bounds_[++size_] = static_cast<size_t>(end - base_);
  }
  size_t size() const { return size_; }
  NoteTokenList::View view() const { return NoteTokenList::View{base_, bounds_}; }
  bool overflowed() const { return overflowed_; }

 private:
  const char* base_ = nullptr;
  size_t size_ = 0;
  bool overflowed_ = false;
  size_t bounds_[kSlots + 1];  // left unset until used
};

template <class Tokens>
struct BasicBraceNotes {
  Tokens tokens;
  int8_t start_pitch = 0;
  int8_t end_pitch = 0;
  size_t note_count = 0;
  // Index of the token that holds the last note letter: the tokens after it
  // are trailing octave marks, written after the expansion.
  size_t last_note_token = 0;
  bool continuous = false;
};

using BraceNotes = BasicBraceNotes<NoteTokenList>;

// The small fields stand together, so that a new suffix is set in a few
// stores.
struct BraceSuffix {
  uint8_t count = 0;
  uint8_t delay = 1;
  uint8_t speed = 1;
  bool sharp = false;
  bool hex = false;
  bool length_omitted = false;
  bool delay_given = false;
  bool speed_given = false;
  int written_length = 4;
  int written_number = 0;  // the number as written, after '#' too; 0 for an omitted length
  size_t dots = 0;
};

// The reporting path, as the conversion takes a construct that warns or
// fails: reads it with tokens that grow, reports every warning and fault it
// finds, exactly, and expands it unless it failed. On 0 or 101 the
// expansion has been appended to output_line and read_pos stands after the
// construct; on any other code both are untouched.
ResultCode expand_brace_cold(std::string_view line, size_t& read_pos, OutputLine& output_line,
                             const FileSettings& settings, Diagnostics& diagnostics);

// What a bend rate is worked out from: the distance in the part's units
// over the bend steps, plus one.
struct BendFigures {
  int steps = 0;             // (count - delay) / speed; 0 when there is no room
  int semitones = 0;         // BEND_SEMITONE: the interval; distance is 50 a semitone
  int64_t lower_period = 0;  // BEND_PERIOD: the tone periods of the lower and the upper
  int64_t upper_period = 0;  // note; distance is their difference
  int64_t distance = 0;
  int rate = -1;  // -1 when the length leaves no room for one bend step
};

// What a bend is given, in the order its rate is worked out from.
struct BendRequest {
  int8_t start_pitch = 0;
  int8_t end_pitch = 0;
  uint8_t count = 0;
  BendMode bend_mode = BEND_SEMITONE;
  uint8_t delay = 1;
  uint8_t speed = 1;
};

BendFigures bend_figures(const BendRequest& bend);

// The tone period of a pitch (a semitone number from the first note's c):
// 124800 over its frequency, 27.5 Hz times 2 to the (pitch + 3) / 12,
// rounded half down. Defined for every pitch a bend can name.
constexpr int kLowestTonePitch = -128;
constexpr int kHighestTonePitch = 127 + 12;
int64_t tone_period(int pitch);

// The pieces of a rate, each worked out once. The steps: (count - delay) /
// speed, or 0 when the length leaves no room for one.
inline int bend_steps(const BendRequest& bend) {
  if (bend.count <= bend.delay) {
    return 0;
  }
  const int span = bend.count - bend.delay;
  // Most bends take the default speed of 1.
  if (bend.speed == 1) {
    return span;
  }
  return bend.speed == 0 || span < bend.speed ? 0 : span / bend.speed;
}

inline int semitone_interval(const BendRequest& bend) {
  return bend.start_pitch > bend.end_pitch ? bend.start_pitch - bend.end_pitch
                                           : bend.end_pitch - bend.start_pitch;
}

// Semitones count 50 units each.
constexpr int kUnitsPerSemitone = 50;

// The largest rate a bend command takes.
constexpr int kLargestRate = 127;

// The one rule of a bend's rate: -1 (no room for a step) fails as a delay
// too long, and a rate above kLargestRate fails too.
inline ResultCode rate_fault(int rate) {
  return rate < 0              ? ResultCode::DELAY_TOO_LONG
         : rate > kLargestRate ? ResultCode::RATE_TOO_LARGE
                               : ResultCode::OK;
}

// The one rule of continuous notes: each of the tokens that take a share
// gets at least one clock.
inline bool shares_fit(size_t count, size_t sharing) {
  return count >= sharing;
}

inline int rate_of(int64_t distance, int steps) {
  // Every distance a bend names fits 32 bits, whose division is the quicker.
  if (distance >= 0 && distance < INT32_MAX) {
    return static_cast<int>(static_cast<uint32_t>(distance) / static_cast<uint32_t>(steps)) + 1;
  }
  const int64_t rate = distance / steps + 1;
  return rate > INT32_MAX ? INT32_MAX : static_cast<int>(rate);
}

// The bend rate: -1 when the length leaves no room for one bend step. A
// bend by semitones, the usual kind, is worked out in line.
inline int calc_bend_rate(const BendRequest& bend) {
  if (bend.bend_mode != BEND_SEMITONE) {
    return bend_figures(bend).rate;
  }
  const int steps = bend_steps(bend);
  // The distance is below 2^14 here, so the rate needs no wide division.
  const auto distance = static_cast<unsigned>(semitone_interval(bend) * kUnitsPerSemitone);
  return steps == 0 ? -1 : static_cast<int>(distance / static_cast<unsigned>(steps)) + 1;
}

}  // namespace vodiv
