#pragma once

#include <cstdint>

namespace vodiv {

// How the editor counts the characters of a line.
enum class PositionEncoding : uint8_t { UTF16, UTF8 };

// A place in the editor's text: its line and its character, both from 0.
struct Position {
  uint32_t line = 0;
  uint32_t character = 0;
  friend bool operator==(const Position&, const Position&) = default;
  friend auto operator<=>(const Position&, const Position&) = default;
};

struct Range {
  Position start;
  Position end;
  friend bool operator==(const Range&, const Range&) = default;
};

}  // namespace vodiv
