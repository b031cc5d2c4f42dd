#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "brace/brace.h"

namespace vodiv {

// How a construct's clocks are shared among its tokens: odd_count tokens
// take odd_share, the others usual_share, spaced `spacing` apart.
struct ShareSplit {
  size_t base = 0;
  size_t odd_share = 0;
  size_t usual_share = 0;
  size_t odd_count = 0;
  size_t spacing = 0;
  bool single = false;
};

ShareSplit split_count(size_t count, size_t tokens);

// Whether token idx (from 0) takes the odd share; odd_left starts as
// split.odd_count and counts down the odd shares given.
inline bool takes_odd_share(const ShareSplit& split, size_t& odd_left, size_t idx, size_t tokens) {
  if (odd_left == 0) {
    return false;
  }
  const bool odd = ((idx + 1) % split.spacing == 0 && (odd_left > 1 || split.single)) ||
                   (odd_left == 1 && tokens - idx == split.spacing);
  if (odd) {
    --odd_left;
  }
  return odd;
}

// Numbers written in an expansion have at most three digits.
constexpr size_t kNumberRoom = 3;

// Tokens are a few bytes long: a call to memcpy would cost more than the copy.
inline char* put_text(char* at, std::string_view text) {
  if (text.size() > 8) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
  }
  for (char c : text) {
    *at++ = c;
  }
  return at;
}

inline char* put_number(char* at, size_t value) {
  if (value < 10) {
    *at++ = static_cast<char>('0' + value);
  } else if (value < 100) {
    *at++ = static_cast<char>('0' + value / 10);
    *at++ = static_cast<char>('0' + value % 10);
  } else if (value < 1000) {
    *at++ = static_cast<char>('0' + value / 100);
    *at++ = static_cast<char>('0' + value / 10 % 10);
    *at++ = static_cast<char>('0' + value % 10);
  } else {
    char digits[20];
    size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (count > 0) {
      *at++ = digits[--count];
    }
  }
  return at;
}

// The bytes a bend's text needs at most.
inline size_t bend_room(std::string_view first, std::string_view second, std::string_view trailing,
                        size_t dots) {
  return first.size() + second.size() + trailing.size() + dots + 4 * kNumberRoom + 8;
}

// "first length dots _second delay,speed,rate" and the trailing octave marks.
char* put_bend(char* at, std::string_view first, std::string_view second, std::string_view trailing,
               const BraceSuffix& suffix, int rate);

// Every token with '#' and its share, then the trailing octave marks. The
// caller has made room: the tokens' sizes, (1 + kNumberRoom) for each, and
// the trailing marks.
template <class Tokens>
char* put_continuous(char* at, const Tokens& tokens, size_t count, const ShareSplit& split,
                     std::string_view trailing) {
  size_t odd_left = split.odd_count;
  for (size_t idx = 0; idx < count; ++idx) {
    const bool odd = takes_odd_share(split, odd_left, idx, count);
    at = put_text(at, tokens[idx]);
    *at++ = '#';
    at = put_number(at, odd ? split.odd_share : split.usual_share);
  }
  return put_text(at, trailing);
}

// The cold path's third phase: appends the expansion to output_line, or
// reports 207, 209 or 210 and leaves output_line as it was. end_pos is the
// first byte after the suffix.
ResultCode write_bend(std::string_view line, size_t brace_pos, size_t end_pos,
                      const BraceNotes& notes, const BraceSuffix& suffix, BendMode bend_mode,
                      OutputLine& output_line, Diagnostics& diagnostics);

ResultCode write_continuous(std::string_view line, size_t brace_pos, size_t end_pos,
                            const BraceNotes& notes, const BraceSuffix& suffix,
                            OutputLine& output_line, Diagnostics& diagnostics);

}  // namespace vodiv
