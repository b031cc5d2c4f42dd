#include "song_generator.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace vodiv::bench {

namespace {

struct Rng {
  uint64_t state;

  // splitmix64: tiny, fast and the same on every system.
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  size_t below(size_t n) { return static_cast<size_t>(next() % n); }

  template <typename T, size_t N>
  const T& pick(const std::array<T, N>& items) {
    return items[below(N)];
  }
};

// Everything below converts without a warning or an error once C96 is in
// force: every length divides 96 and every dot halves an even value. Bends
// stay within a fourth (at most 853 period units with the key signatures
// used here), and each delay/speed field leaves at least ten bend steps, so
// the rate stays far below 128 in both bend modes.

constexpr std::array<std::string_view, 11> kSemitoneParts{"'A ", "'B ", "'C ", "'G ", "'H ", "'I ",
                                                          "'J ", "'K ", "'X ", "'Y ", "'Z "};
constexpr std::array<std::string_view, 3> kPeriodParts{"'D ", "'E ", "'F "};

// Plain MML: no C, no l, no brace, no apostrophe, no semicolon.
constexpr std::array<std::string_view, 24> kPhrases{
    "c d e ", "e8f8g8 ", "a4 ",   "r8 ",   "o4 ",    ">c ",   "<b ", "g+8 ",
    "v12 ",   "q7 ",     "@2 ",   "t120 ", "cdef ",  "b-4 ",  "r4 ", "g&g ",
    "d16e16", "f.",      "a8.b ", "o5c ",  "v+ v- ", "e4^8 ", "k0 ", "p3 "};

constexpr std::array<std::string_view, 11> kBendBodies{"ce", "eg", "dg", "ga",  "c+e", "b>d",
                                                       "ec", "ge", "fa", "a>c", "ag"};

struct Length {
  std::string_view text;
  int count;  // 0: the default length, at least 12 here
};

constexpr std::array<Length, 10> kBendLengths{{{"", 0},
                                               {"8", 12},
                                               {"8.", 18},
                                               {"4", 24},
                                               {"4", 24},
                                               {"#24", 24},
                                               {"4.", 36},
                                               {"#36", 36},
                                               {"2", 48},
                                               {"2.", 72}}};

constexpr std::array<std::string_view, 10> kContinuousBodies{
    "ceg", "cdef", "c>eg", "gab>c", "cdefgab", "e-gb-", "dfa", "c+d+f+", "ceg<", "<b>df"};

constexpr std::array<std::string_view, 8> kContinuousLengths{"8",  "4",   "4",   "2",
                                                             "4.", "#24", "#16", ""};

constexpr std::array<std::string_view, 5> kKeySignatures{"{+f} ", "{-be} ", "{=fb} ", "{+fc} ",
                                                         "{=c} "};

// Default lengths of 12 counts and more.
constexpr std::array<std::string_view, 5> kLengthCommands{"l8 ", "l4 ", "l2 ", "l8. ", "l4. "};

// Shift_JIS characters; the second bytes include 0x5C (as in the katakana so).
constexpr std::array<std::string_view, 10> kShiftJis{"\x82\xA0", "\x82\xA2", "\x82\xA4", "\x83\x41",
                                                     "\x83\x43", "\x89\xB9", "\x8A\x79", "\x8B\xC8",
                                                     "\x81\x5B", "\x83\x5C"};

constexpr std::array<std::string_view, 8> kWords{"intro ", "verse ", "bass ", "lead ",
                                                 "drums ", "fill ",  "loop ", "coda "};

constexpr std::array<std::string_view, 5> kTopLines{"#Title ", "#Composer ", "#Tempo ",
                                                    "#Memo C96 l8 {ce}4 ", "#Octave-Rev "};

struct Writer {
  Rng rng;
  std::string& out;
  size_t constructs;  // percent of the items of part MML
  bool first_part = true;
  bool string_open = false;
};

void append_bend(Rng& rng, std::string& item) {
  const Length& length = rng.pick(kBendLengths);
  item += '{';
  item += rng.pick(kBendBodies);
  item += '}';
  item += length.text;
  const size_t choice = rng.below(8);
  if (length.count == 0 || length.count < 24) {
    if (choice < 3) {
      item += ",2";
    }
  } else if (choice == 0) {
    item += ",2,1";
  } else if (choice == 1) {
    item += ",3,2";
  } else if (choice == 2) {
    item += ",,2";
  } else if (choice == 3 && length.count >= 36) {
    item += ",6,3";
  }
  // Most constructs are followed by a space; some run into the next note.
  if (rng.below(4) != 0) {
    item += ' ';
  }
}

void append_continuous(Rng& rng, std::string& item) {
  item += '{';
  item += rng.pick(kContinuousBodies);
  item += '}';
  item += rng.pick(kContinuousLengths);
  item += ' ';
}

void append_comment_text(Rng& rng, std::string& text, size_t budget) {
  while (text.size() < budget) {
    const size_t room = budget - text.size();
    if (room >= 2 && rng.below(3) != 0) {
      text += rng.pick(kShiftJis);
      continue;
    }
    std::string_view word = rng.pick(kWords);
    text.append(word.substr(0, room));
  }
}

// One piece of a part's MML; constructs is the share of brace constructs in
// percent, two bends to one run of continuous notes.
std::string part_item(Rng& rng, size_t constructs) {
  std::string item;
  const size_t roll = rng.below(100);
  if (roll < constructs * 2 / 3) {
    append_bend(rng, item);
  } else if (roll < constructs) {
    append_continuous(rng, item);
  } else if (roll < constructs + 3) {
    item = rng.pick(kKeySignatures);
  } else if (roll < constructs + 8) {
    item = rng.pick(kLengthCommands);
  } else if (roll < constructs + 12) {
    item = ';';
    append_comment_text(rng, item, 1 + 2 + rng.below(10));
    item += "; ";
  } else if (roll < constructs + 13) {
    // A second header on the same line switches the bend mode.
    item = rng.below(2) ? rng.pick(kPeriodParts) : rng.pick(kSemitoneParts);
  } else {
    item = rng.pick(kPhrases);
  }
  return item;
}

// Notes and spaces, to make a line exactly as long as asked.
void pad(std::string& out, size_t count) {
  static constexpr std::string_view kFill = "c d e f g a b r ";
  for (size_t i = 0; i < count; ++i) {
    out += kFill[i % kFill.size()];
  }
}

// Fills the line that began at start with part MML up to budget bytes.
void fill_part(Writer& w, size_t start, size_t budget) {
  for (int misses = 0; misses < 4;) {
    const size_t used = w.out.size() - start;
    std::string item = part_item(w.rng, w.constructs);
    if (used + item.size() > budget) {
      ++misses;
      continue;
    }
    w.out += item;
  }
  pad(w.out, budget - (w.out.size() - start));
}

void part_header(Writer& w) {
  if (w.first_part) {
    // The whole-note count comes before any construct that depends on it.
    w.out += "'A C96 l8 ";
    w.first_part = false;
  } else {
    w.out += w.rng.below(5) < 2 ? w.rng.pick(kPeriodParts) : w.rng.pick(kSemitoneParts);
  }
}

void part_line(Writer& w, size_t budget) {
  const size_t start = w.out.size();
  part_header(w);
  fill_part(w, start, budget);
}

void comment_line(Writer& w, size_t budget) {
  const size_t start = w.out.size();
  // Some comments are closed, others run to the end of the line.
  const bool closed = w.rng.below(3) != 0;
  w.out += ';';
  std::string text;
  append_comment_text(w.rng, text, (closed ? budget - 1 : budget) - 1);
  w.out += text;
  if (closed) {
    w.out += ';';
  }
  pad(w.out, budget - (w.out.size() - start));
}

// String text: no double quote, no backslash, no 0x5C second byte.
void append_string_text(Rng& rng, std::string& out, size_t budget) {
  size_t used = 0;
  while (used < budget) {
    const size_t room = budget - used;
    std::string_view piece = rng.below(4) == 0 && room >= 2
                                 ? kShiftJis[rng.below(kShiftJis.size() - 2)]
                                 : rng.pick(kWords).substr(0, room);
    out += piece;
    used += piece.size();
  }
}

void string_line(Writer& w, size_t budget) {
  const size_t start = w.out.size();
  if (w.string_open) {
    // The rest of a string opened on the line before, then a part of MML.
    append_string_text(w.rng, w.out, 6);
    w.out += "\" ";
    w.string_open = false;
    part_header(w);
    fill_part(w, start, budget);
    return;
  }
  w.out += "'\"";
  const size_t roll = w.rng.below(4);
  if (roll == 0) {
    // Left open: it runs over the line feed into the next line.
    append_string_text(w.rng, w.out, budget - 2);
    w.string_open = true;
    return;
  }
  if (roll == 1) {
    w.out += "say \\\"hi\\\" ";
  }
  append_string_text(w.rng, w.out, budget - (w.out.size() - start) - 1);
  w.out += '"';
}

void top_line(Writer& w, size_t budget) {
  const size_t start = w.out.size();
  std::string_view head = w.rng.pick(kTopLines);
  w.out += head.substr(0, budget);
  append_string_text(w.rng, w.out, budget - (w.out.size() - start));
}

}  // namespace

std::string generate_song(size_t total_bytes, size_t line_bytes, uint64_t seed) {
  std::string out;
  out.reserve(total_bytes);
  const bool long_lines = line_bytes > 256;
  // Short lines spend bytes on headers, comments and strings; long lines are
  // nearly all part MML. Either way about one construct in 40 bytes.
  Writer w{Rng{seed}, out, long_lines ? 13u : 23u};
  for (size_t index = 0; out.size() < total_bytes; ++index) {
    const size_t budget = std::min(line_bytes, total_bytes - out.size()) - 1;
    if (w.string_open && budget >= 24) {
      string_line(w, budget);
    } else if (budget < 24) {
      pad(out, budget);
    } else if (long_lines) {
      part_line(w, budget);
    } else if (index == 0) {
      comment_line(w, budget);
    } else {
      const size_t roll = w.rng.below(100);
      if (roll < 72) {
        part_line(w, budget);
      } else if (roll < 86) {
        comment_line(w, budget);
      } else if (roll < 93) {
        string_line(w, budget);
      } else {
        top_line(w, budget);
      }
    }
    out += '\n';
  }
  return out;
}

}  // namespace vodiv::bench
