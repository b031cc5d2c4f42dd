/*
 * Shares a count out in whole numbers that add up to it again; `tokens` must not be zero.
 */
#include "brace/brace_output.h"

namespace vodiv {

ShareSplit split_count(size_t count, size_t tokens) {
  ShareSplit split;
  split.base = count / tokens;
  const size_t remainder = count % tokens;
  split.remainder = remainder;
  split.odd_count = remainder;
  split.odd_share = split.base + 1;
  split.usual_share = split.base;
  // 11 over 4 leaves 3, so one token takes 2 and three take 3.
  if (remainder > tokens - remainder) {
    split.odd_count = tokens - remainder;
    split.odd_share = split.base;
    split.usual_share = split.base + 1;
  }
  split.single = split.odd_count == 1;
  split.spacing = split.odd_count == 0 ? 0 : (tokens / split.odd_count) / 2 + 1;
  return split;
}

}  // namespace vodiv
