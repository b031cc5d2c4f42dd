#pragma once

#include <algorithm>
#include <cstddef>

namespace vodiv {

// Puts `with` in place of items [from, to) of a vector or deque, over them
// where it can, so that an edit which keeps the count moves nothing.
template <typename Items>
void replace_items(Items& items, size_t from, size_t to, const Items& with) {
  const size_t common = std::min(to - from, with.size());
  std::copy_n(with.begin(), common, items.begin() + static_cast<std::ptrdiff_t>(from));
  const auto rest = items.begin() + static_cast<std::ptrdiff_t>(from + common);
  if (common < to - from) {
    items.erase(rest, items.begin() + static_cast<std::ptrdiff_t>(to));
  } else {
    items.insert(rest, with.begin() + static_cast<std::ptrdiff_t>(common), with.end());
  }
}

}  // namespace vodiv
