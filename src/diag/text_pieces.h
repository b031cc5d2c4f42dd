#pragma once

#include <concepts>
#include <string>

namespace vodiv {

// The pieces that messages are built from, for every tool's texts.

template <std::integral Integer>
std::string number(Integer value) {
  return std::to_string(value);
}

// Pieces appended one by one: GCC warns falsely about "literal" + string&&.
template <class... Pieces>
std::string join(const Pieces&... pieces) {
  std::string text;
  (text.append(pieces), ...);
  return text;
}

}  // namespace vodiv
