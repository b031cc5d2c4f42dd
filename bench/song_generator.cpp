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

// Notes that a dense song writes straight after a construct.
constexpr std::array<std::string_view, 4> kRunOnNotes{"c ", "e ", "g8 ", "r "};

// Each of these warns once or twice whether the whole note is 96 or 128
// counts, and leaves at least 12 counts for the constructs after it.
constexpr std::array<std::string_view, 11> kWarningItems{
    "l5 ",     "l7 ",       "l5. ",     "l7. ",       "{ce}5 ",    "{ce}7,2 ",
    "{eg}5. ", "{ce}#13. ", "{cdef}5 ", "{ceg}#25. ", "{dg}#27.. "};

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
  size_t constructs;     // percent of the items of part MML
  size_t warnings = 0;   // percent of the items of part MML that warn
  bool dense = false;    // a note or a space after every construct
  bool take_c96 = true;  // the first part header sets the whole-note count
  bool first_part = true;
  bool string_open = false;
};

void append_bend(Rng& rng, std::string& item, bool dense) {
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
  } else if (dense) {
    item += rng.pick(kRunOnNotes);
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

// One piece of a part's MML; w.constructs is the share of brace constructs
// in percent, two bends to one run of continuous notes.
std::string part_item(Writer& w) {
  Rng& rng = w.rng;
  const size_t constructs = w.constructs;
  std::string item;
  if (w.warnings > 0 && rng.below(100) < w.warnings) {
    return std::string(rng.pick(kWarningItems));
  }
  const size_t roll = rng.below(100);
  if (roll < constructs * 2 / 3) {
    append_bend(rng, item, w.dense);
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
    std::string item = part_item(w);
    if (used + item.size() > budget) {
      ++misses;
      continue;
    }
    w.out += item;
  }
  if (w.out.size() - start < budget) {
    pad(w.out, budget - (w.out.size() - start));
  }
}

void part_header(Writer& w) {
  if (w.first_part) {
    // The whole-note count comes before any construct that depends on it.
    w.out += w.take_c96 ? "'A C96 l8 " : "'A l8 ";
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

struct ErrorForm {
  int code;
  std::string_view text;
  bool c_command;    // needs a source whose first C command is this one
  bool at_line_end;  // the line feed follows it directly
};

// Ways to make each code that the MML can raise, in the C and l commands
// and in every phase of a brace construct; some also warn first.
constexpr std::array<ErrorForm, 45> kErrorForms{{
    {200, "{ce x}4 ", false, false},    {200, "{ceG}8 ", false, false},
    {200, "{cer}4 ", false, false},     {200, "{ce", false, true},
    {201, "{c}4 ", false, false},       {201, "{c+ d} ", false, false},
    {201, "{c1e} ", false, false},      {201, "{>}4 ", false, false},
    {201, "{c", false, true},           {202, "{ce}# ", false, false},
    {202, "{ce}#. ", false, false},     {202, "{ce}#", false, true},
    {203, "{ce}#300 ", false, false},   {203, "{ce}0011 ", false, false},
    {203, "{ce}0051 ", false, false},   {203, "{ceg}#1000 ", false, false},
    {203, "l#256 ", false, false},      {203, "l1000 ", false, false},
    {203, "l#$ff. ", false, false},     {203, "C300 ", true, false},
    {203, "C1000 ", true, false},       {204, "{ce}#0 ", false, false},
    {204, "{ce}256 ", false, false},    {204, "{ceg}0 ", false, false},
    {204, "{ce}$00 ", false, false},    {205, "{ce}4,256 ", false, false},
    {205, "{ce}4,1000 ", false, false}, {205, "{ce}2,2,300 ", false, false},
    {206, "{ce}4,0 ", false, false},    {206, "{ce}2,2,0 ", false, false},
    {207, "{ce}4,40 ", false, false},   {207, "{ce}#1 ", false, false},
    {207, "{ce}#20,20 ", false, false}, {208, "{ce}4,10,23 ", false, false},
    {208, "{ce}4,,40 ", false, false},  {208, "{ce}#20,10,11 ", false, false},
    {209, "{c>>c}16 ", false, false},   {209, "{c>c}#4 ", false, false},
    {210, "{cdef}#3 ", false, false},   {210, "{cdefgabcde}#9 ", false, false},
    {211, "{ce}$1g ", false, false},    {211, "{ce}#$g1 ", false, false},
    {211, "l$1g ", false, false},       {211, "C$6 ", true, false},
    {211, "l$", false, true},
}};

// The part line that fails: some MML, the error, then (unless the error
// must end the line) more MML. The error stays within the first 400 bytes
// of the line, so that it comes early in long lines too.
void error_line(Writer& w, size_t budget, const ErrorForm& error) {
  const size_t start = w.out.size();
  if (w.string_open) {
    append_string_text(w.rng, w.out, 6);
    w.out += "\" ";
    w.string_open = false;
  }
  part_header(w);
  const size_t room = budget > error.text.size() + 1 ? budget - error.text.size() - 1 : 0;
  fill_part(w, start, error.at_line_end ? room : w.rng.below(std::min<size_t>(room, 400) + 1));
  // A space keeps the error from being copied unread after a construct.
  w.out += ' ';
  w.out += error.text;
  if (!error.at_line_end) {
    fill_part(w, start, budget);
  }
}

struct LineMix {
  size_t part;     // percent of the lines that are part MML
  size_t comment;  // with part: comment lines
  size_t string;   // with comment: string lines; the rest are top lines
};

struct SongPlan {
  size_t constructs_short;  // percent of part items, lines up to 256 bytes
  size_t constructs_long;   // the same for longer lines
  LineMix mix;
  size_t warnings = 0;
  bool dense = false;
  const ErrorForm* error = nullptr;
  size_t error_line = 0;  // counted from 1
};

std::string write_song(size_t total_bytes, size_t line_bytes, uint64_t seed, const SongPlan& plan) {
  std::string out;
  out.reserve(total_bytes);
  const bool long_lines = line_bytes > 256;
  Writer w{Rng{seed}, out, long_lines ? plan.constructs_long : plan.constructs_short};
  w.warnings = plan.warnings;
  w.dense = plan.dense;
  w.take_c96 = plan.error == nullptr || !plan.error->c_command;
  for (size_t index = 0; out.size() < total_bytes; ++index) {
    const size_t budget = std::min(line_bytes, total_bytes - out.size()) - 1;
    if (plan.error != nullptr && index + 1 == plan.error_line) {
      error_line(w, budget, *plan.error);
    } else if (w.string_open && budget >= 24) {
      string_line(w, budget);
    } else if (budget < 24) {
      pad(out, budget);
    } else if (long_lines) {
      part_line(w, budget);
    } else if (index == 0) {
      comment_line(w, budget);
    } else {
      const size_t roll = w.rng.below(100);
      if (roll < plan.mix.part) {
        part_line(w, budget);
      } else if (roll < plan.mix.comment) {
        comment_line(w, budget);
      } else if (roll < plan.mix.string) {
        string_line(w, budget);
      } else {
        top_line(w, budget);
      }
    }
    out += '\n';
  }
  return out;
}

// Short lines spend bytes on headers, comments and strings; long lines are
// nearly all part MML. Either way about one construct in 40 bytes.
constexpr SongPlan kPlainPlan{23, 13, {72, 86, 93}};

}  // namespace

std::string generate_song(size_t total_bytes, size_t line_bytes, uint64_t seed) {
  return write_song(total_bytes, line_bytes, seed, kPlainPlan);
}

std::string generate_dense_song(size_t total_bytes, size_t line_bytes, uint64_t seed) {
  SongPlan plan{50, 45, {90, 95, 98}};
  plan.dense = true;
  return write_song(total_bytes, line_bytes, seed, plan);
}

std::string generate_song_with_diagnostics(size_t total_bytes, size_t line_bytes, uint64_t seed,
                                           int error_code, size_t error_line) {
  SongPlan plan = kPlainPlan;
  plan.warnings = 3;
  // The error's form and line come from a stream of their own, so the song
  // around them is the same for every form.
  Rng choice{seed ^ 0x5DEECE66Dull};
  size_t forms = 0;
  for (const ErrorForm& form : kErrorForms) {
    forms += form.code == error_code ? 1 : 0;
  }
  if (forms > 0) {
    size_t pick = choice.below(forms);
    for (const ErrorForm& form : kErrorForms) {
      if (form.code == error_code && pick-- == 0) {
        plan.error = &form;
        break;
      }
    }
    const size_t lines = std::max<size_t>(total_bytes / std::max<size_t>(line_bytes, 1), 1);
    plan.error_line = error_line != 0 ? error_line : 1 + choice.below(lines);
  }
  return write_song(total_bytes, line_bytes, seed, plan);
}

}  // namespace vodiv::bench
