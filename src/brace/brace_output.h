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
  size_t remainder = 0;
  size_t odd_share = 0;
  size_t usual_share = 0;
  size_t odd_count = 0;
  size_t spacing = 0;
  bool single = false;
};

ShareSplit split_count(size_t count, size_t tokens);

// Walks the tokens in order, giving each its share. A token takes the odd
// share while odd shares are left, when its number (from 1) is a multiple of
// the spacing and more than one is left or only one was to be given, or
// when exactly `spacing` tokens are left, itself included, and one is left.
// A count down to the next multiple stands in for a division per token.
struct ShareWalk {
  const ShareSplit* split;
  size_t odd_left;     // odd shares not yet given
  size_t to_multiple;  // tokens up to the next multiple of the spacing
  size_t tokens_left;  // this token and those after it
};

inline ShareWalk start_share_walk(const ShareSplit& split, size_t tokens) {
  return ShareWalk{&split, split.odd_count, split.spacing, tokens};
}

inline size_t next_share(ShareWalk& walk) {
  const ShareSplit& split = *walk.split;
  bool odd = false;
  if (walk.odd_left > 0) {
    const bool multiple = --walk.to_multiple == 0;
    if (multiple) {
      walk.to_multiple = split.spacing;
    }
    odd = (multiple && (walk.odd_left > 1 || split.single)) ||
          (walk.odd_left == 1 && walk.tokens_left == split.spacing);
    if (odd) {
      --walk.odd_left;
    }
  }
  --walk.tokens_left;
  return odd ? split.odd_share : split.usual_share;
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

// "first length dots _second delay,speed,rate" and the trailing octave marks,
// from the first two tokens.
template <class Tokens>
[[gnu::always_inline]] inline char* put_bend(char* at, const Tokens& tokens,
                                             std::string_view trailing, const BraceSuffix& suffix,
                                             int rate) {
  at = put_text(at, tokens[0]);
  if (suffix.sharp) {
    *at++ = '#';
    at = put_number(at, suffix.count);
  } else {
    if (!suffix.length_omitted) {
      at = put_number(at, static_cast<size_t>(suffix.written_length));
    }
    // Dots are rare, and a call to memset for none costs more than the rest.
    if (suffix.dots != 0) {
      std::memset(at, '.', suffix.dots);
      at += suffix.dots;
    }
  }
  *at++ = '_';
  at = put_text(at, tokens[1]);
  at = put_number(at, suffix.delay);
  *at++ = ',';
  at = put_number(at, suffix.speed);
  *at++ = ',';
  at = put_number(at, static_cast<size_t>(rate));
  return put_text(at, trailing);
}

// Every token with '#' and its share, then the trailing octave marks. The
// caller has made room: the tokens' sizes, (1 + kNumberRoom) for each, and
// the trailing marks.
template <class Tokens>
[[gnu::always_inline]] inline char* put_continuous(char* at, const Tokens& tokens, size_t count,
                                                   const ShareSplit& split,
                                                   std::string_view trailing) {
  ShareWalk walk = start_share_walk(split, count);
  for (size_t idx = 0; idx < count; ++idx) {
    at = put_text(at, tokens[idx]);
    *at++ = '#';
    at = put_number(at, next_share(walk));
  }
  return put_text(at, trailing);
}

}  // namespace vodiv
