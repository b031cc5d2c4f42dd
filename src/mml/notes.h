#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "mml/settings.h"

namespace vodiv {

// What a byte can be in MML, as bits, so one lookup answers any question.
enum ByteClass : uint8_t {
  NOTE_LETTER = 1,   // a to g
  OCTAVE_MARK = 2,   // < and >
  ACCIDENTAL = 4,    // +, - and =
  DIGIT = 8,         // 0 to 9
  HEX_DIGIT = 16,    // 0 to 9, a to f, A to F
  PART_LETTER = 32,  // the letters that may follow ' in a part header
};

constexpr std::array<uint8_t, 256> make_byte_classes() {
  std::array<uint8_t, 256> table{};
  for (int c = 'a'; c <= 'g'; ++c) {
    table[static_cast<size_t>(c)] |= NOTE_LETTER;
  }
  table['<'] |= OCTAVE_MARK;
  table['>'] |= OCTAVE_MARK;
  table['+'] |= ACCIDENTAL;
  table['-'] |= ACCIDENTAL;
  table['='] |= ACCIDENTAL;
  for (int c = '0'; c <= '9'; ++c) {
    table[static_cast<size_t>(c)] |= DIGIT | HEX_DIGIT;
  }
  for (int c = 0; c < 6; ++c) {
    table[static_cast<size_t>('a' + c)] |= HEX_DIGIT;
    table[static_cast<size_t>('A' + c)] |= HEX_DIGIT;
  }
  for (char c : {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'X', 'Y', 'Z'}) {
    table[static_cast<uint8_t>(c)] |= PART_LETTER;
  }
  return table;
}

inline constexpr std::array<uint8_t, 256> kByteClasses = make_byte_classes();

inline bool has_class(char c, uint8_t classes) {
  return (kByteClasses[static_cast<uint8_t>(c)] & classes) != 0;
}

// Semitones above c, and the key-signature entry, of each note letter a to g.
inline constexpr std::array<uint8_t, 7> kNotePitches = {9, 11, 0, 2, 4, 5, 7};

inline uint8_t note_pitch(char letter) {
  return kNotePitches[static_cast<size_t>(letter - 'a')];
}

inline int8_t key_entry(const KeySignature& key, char letter) {
  return key.entries[static_cast<size_t>(letter - 'a')];
}

// The parts D, E and F bend by tone periods, every other part by semitones.
inline BendMode part_bend_mode(char part_letter) {
  return part_letter == 'D' || part_letter == 'E' || part_letter == 'F' ? BEND_PERIOD
                                                                        : BEND_SEMITONE;
}

}  // namespace vodiv
