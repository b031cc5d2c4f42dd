/*
 * Checks the lookups the note code makes by character: the classes of every byte, the pitch and
 * key entry of the letters a to g, and the bend mode of each part letter.
 */
#include "mml/notes.h"

#include <gtest/gtest.h>

#include <string_view>

namespace vodiv {
namespace {

// The fast construct path decides by these classes alone, so every byte's
// classes are checked against the sets written out.
TEST(Notes, EveryByteHasItsClassesOnly) {
  const std::pair<uint8_t, std::string_view> sets[] = {
      {NOTE_LETTER, "abcdefg"},
      {OCTAVE_MARK, "<>"},
      {ACCIDENTAL, "+-="},
      {DIGIT, "0123456789"},
      {HEX_DIGIT, "0123456789abcdefABCDEF"},
      {PART_LETTER, "ABCDEFGHIJKXYZ"},
  };
  for (int byte = 0; byte < 256; ++byte) {
    // Where char is signed, bytes from 128 up turn negative here, so the lookup is tried with
    // those values too.
    const char c = static_cast<char>(byte);
    for (const auto& [cls, members] : sets) {
      EXPECT_EQ(has_class(c, cls), members.find(c) != std::string_view::npos)
          << "byte " << byte << " class " << int{cls};
    }
  }
}

TEST(Notes, PitchesAndKeyEntriesOfTheLetters) {
  const std::string_view letters = "abcdefg";
  // Semitones above c, listed from a: a is 9 and c is 0.
  const uint8_t pitches[] = {9, 11, 0, 2, 4, 5, 7};
  KeySignature key;
  // No two neighbours are equal, so a lookup that is off by one letter fails.
  key.entries = {1, -1, 0, 1, -1, 0, 1};
  for (size_t i = 0; i < letters.size(); ++i) {
    EXPECT_EQ(note_pitch(letters[i]), pitches[i]) << letters[i];
    EXPECT_EQ(key_entry(key, letters[i]), key.entries[i]) << letters[i];
  }
}

TEST(Notes, PartsDEAndFBendByTonePeriods) {
  for (char letter : std::string_view("ABCDEFGHIJKXYZ")) {
    const bool period = letter == 'D' || letter == 'E' || letter == 'F';
    EXPECT_EQ(part_bend_mode(letter), period ? BEND_PERIOD : BEND_SEMITONE) << letter;
  }
}

}  // namespace
}  // namespace vodiv
