#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "diag/diagnostics.h"
#include "mml/output_line.h"
#include "mml/result_code.h"
#include "mml/settings.h"

namespace vodiv {

// The tokens of one construct, as views into the source line. The first few
// are kept in place, so a usual construct needs no memory of its own.
class NoteTokenList {
 public:
  NoteTokenList() = default;
  // Only the places in use are copied; the others are never read.
  NoteTokenList(const NoteTokenList& other) : spilled_(other.spilled_), size_(other.size_) {
    std::copy_n(other.in_place_, std::min(size_, kInPlace), in_place_);
  }
  NoteTokenList& operator=(const NoteTokenList& other) {
    spilled_ = other.spilled_;
    size_ = other.size_;
    std::copy_n(other.in_place_, std::min(size_, kInPlace), in_place_);
    return *this;
  }

  void push_back(std::string_view token) {
    if (size_ < kInPlace) {
      in_place_[size_] = Span{token.data(), token.size()};
    } else {
      if (size_ == kInPlace) {
        spilled_.assign(in_place_, in_place_ + kInPlace);
      }
      spilled_.push_back(Span{token.data(), token.size()});
    }
    ++size_;
  }
  size_t size() const { return size_; }
  std::string_view operator[](size_t index) const {
    const Span& span = size_ <= kInPlace ? in_place_[index] : spilled_[index];
    return {span.data, span.size};
  }

 private:
  struct Span {
    const char* data;
    size_t size;
  };
  static constexpr size_t kInPlace = 8;
  // Left unset until used: a construct pays nothing for places it does not need.
  Span in_place_[kInPlace];
  std::vector<Span> spilled_;
  size_t size_ = 0;
};

struct BraceNotes {
  NoteTokenList tokens;
  int8_t start_pitch = 0;
  int8_t end_pitch = 0;
  size_t note_count = 0;
  // Index of the token that holds the last note letter: the tokens after it
  // are trailing octave marks, written after the expansion.
  size_t last_note_token = 0;
  bool continuous = false;
};

struct BraceSuffix {
  uint8_t count = 0;
  int written_length = 4;
  int written_number = 0;  // the number as written, after '#' too; 0 for an omitted length
  size_t dots = 0;
  bool sharp = false;
  bool hex = false;
  bool length_omitted = false;
  uint8_t delay = 1;
  uint8_t speed = 1;
  bool delay_given = false;
  bool speed_given = false;
};

// Replaces the brace construct whose '{' stands at read_pos by plain MML.
// On 0 or 101 the expansion has been appended to output_line and read_pos
// stands after the construct; on any other code both are untouched and the
// diagnostic has been written.
ResultCode expand_brace(std::string_view line, size_t& read_pos, OutputLine& output_line,
                        const FileSettings& settings, Diagnostics& diagnostics);

// The quiet path alone: expands a construct that raises no diagnostic and
// returns true, or returns false, having changed nothing, wherever a report
// may be due. `text` runs from the line's start at least to its end; nothing
// past the line feed is read.
bool expand_brace_quietly(std::string_view text, size_t& read_pos, OutputLine& output_line,
                          const FileSettings& settings);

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

BendFigures bend_figures(int8_t start_pitch, int8_t end_pitch, uint8_t count, BendMode bend_mode,
                         uint8_t delay, uint8_t speed);

// Where the conversion stops reading a construct whose '{' stands at
// brace_pos, worked out from the bytes alone; npos when the body or the
// suffix cannot be read at all (the conversion ends there). Settings only
// decide whether a readable construct fails, never how far it is read.
size_t brace_construct_end(std::string_view text, size_t brace_pos);

// The bend rate: -1 when the length leaves no room for one bend step.
int calc_bend_rate(int8_t start_pitch, int8_t end_pitch, uint8_t count, BendMode bend_mode,
                   uint8_t delay, uint8_t speed);

}  // namespace vodiv
