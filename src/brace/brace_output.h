#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

// What an expansion may write past its end: a token goes as one copy of
// sixteen bytes and a number as one of four, the rest overwritten after.
constexpr size_t kWriteSlack = 16;

// Where the bytes of a construct are read from. A padded source is followed
// by sixteen readable bytes, as the line walker's stretch is, so each token
// is copied in one piece; any other is read up to its end and no further.
enum class SourceEnd : uint8_t { EXACT, PADDED };

// Tokens are a few bytes long: a call to memcpy would cost more than the copy.
template <SourceEnd kSource = SourceEnd::EXACT>
inline char* put_text(char* at, std::string_view text) {
  if (kSource == SourceEnd::PADDED && text.size() <= kWriteSlack) {
    std::memcpy(at, text.data(), kWriteSlack);
    return at + text.size();
  }
  if (text.size() > 8) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
  }
  for (char c : text) {
    *at++ = c;
  }
  return at;
}

// The decimal text of every number below 256, with its length last.
struct NumberText {
  char bytes[4] = {};
};

constexpr std::array<NumberText, 256> make_number_texts() {
  std::array<NumberText, 256> texts{};
  for (size_t value = 0; value < texts.size(); ++value) {
    char* bytes = texts[value].bytes;
    const size_t length = value < 10 ? 1 : value < 100 ? 2 : 3;
    for (size_t digit = length, rest = value; digit > 0; --digit, rest /= 10) {
      bytes[digit - 1] = static_cast<char>('0' + rest % 10);
    }
    bytes[3] = static_cast<char>(length);
  }
  return texts;
}

inline constexpr std::array<NumberText, 256> kNumberTexts = make_number_texts();

// Writes up to four bytes past the number, within kWriteSlack.
inline char* put_number(char* at, size_t value) {
  if (value < kNumberTexts.size()) {
    const NumberText& text = kNumberTexts[value];
    std::memcpy(at, text.bytes, sizeof text.bytes);
    return at + static_cast<uint8_t>(text.bytes[3]);
  }
  char digits[20];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) {
    *at++ = digits[--count];
  }
  return at;
}

// The bytes a bend's text needs at most: its two tokens and the trailing
// marks lie within the body.
inline size_t bend_room(size_t body_size, size_t dots) {
  return body_size + dots + 4 * kNumberRoom + 8 + kWriteSlack;
}

// "first length dots _second delay,speed,rate" and the trailing octave marks,
// from the first two tokens.
template <SourceEnd kSource, class Tokens>
[[gnu::always_inline]] inline char* put_bend(char* at, const Tokens& tokens,
                                             std::string_view trailing, const BraceSuffix& suffix,
                                             int rate) {
  at = put_text<kSource>(at, tokens[0]);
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
  at = put_text<kSource>(at, tokens[1]);
  at = put_number(at, suffix.delay);
  *at++ = ',';
  at = put_number(at, suffix.speed);
  *at++ = ',';
  at = put_number(at, static_cast<size_t>(rate));
  return put_text<kSource>(at, trailing);
}

// Every token with '#' and its share, then the trailing octave marks. The
// caller has made room: the tokens' sizes, (1 + kNumberRoom) for each, the
// trailing marks and kWriteSlack.
template <SourceEnd kSource, class Tokens>
[[gnu::always_inline]] inline char* put_continuous(char* at, const Tokens& tokens, size_t count,
                                                   const ShareSplit& split,
                                                   std::string_view trailing) {
  ShareWalk walk = start_share_walk(split, count);
  for (size_t idx = 0; idx < count; ++idx) {
    at = put_text<kSource>(at, tokens[idx]);
    *at++ = '#';
    at = put_number(at, next_share(walk));
  }
  return put_text<kSource>(at, trailing);
}

}  // namespace vodiv
