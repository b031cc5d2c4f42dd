#pragma once

#include <array>
#include <cstdint>

namespace vodiv {

// How a part measures the distance of a pitch bend.
enum BendMode : uint8_t {
  BEND_SEMITONE = 0,  // 50 units a semitone
  BEND_PERIOD = 1,    // the difference of the tone periods
};

// +1 sharp, -1 flat, 0 natural; entry 0 is the note a, entry 6 the note g.
struct KeySignature {
  std::array<int8_t, 7> entries{};

  bool operator==(const KeySignature&) const = default;
};

// The settings that hold for the whole file, across lines and parts.
struct FileSettings {
  BendMode bend_mode = BEND_SEMITONE;
  uint8_t whole_note_count = 128;
  uint8_t default_note_count = 32;
  bool whole_count_set = false;  // the first C command with a number was taken
  KeySignature key_signature;

  bool operator==(const FileSettings&) const = default;
};

// The settings at the top of every file.
inline constexpr FileSettings kInitialSettings{};

}  // namespace vodiv
