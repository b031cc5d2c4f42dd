#pragma once

#include <cstddef>
#include <string_view>

namespace vodiv {

// The line alone, with its feed if it has one.
inline std::string_view whole_line(std::string_view text, size_t from) {
  const size_t feed = text.find('\n', from);
  return feed == std::string_view::npos ? text : text.substr(0, feed + 1);
}

// A stretch of a line, from start up to end, in bytes from its first.
struct FieldSpan {
  size_t start = 0;
  size_t end = 0;

  friend bool operator==(const FieldSpan&, const FieldSpan&) = default;
};

// The line being walked, from its first byte to the end of the stretch,
// and the line alone, found once when it is first needed: a search for the
// line feed at every command would go over a long line again and again.
struct LineText {
  std::string_view text;
  size_t end = std::string_view::npos;

  std::string_view line(size_t from) {
    if (end == std::string_view::npos) {
      end = whole_line(text, from).size();
    }
    return text.substr(0, end);
  }
};

}  // namespace vodiv
