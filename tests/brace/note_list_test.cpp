#include "brace/note_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/byte_doubles.h"
#include "support/tool_texts.h"

namespace vodiv {
namespace {

using tool_text::k200;
using tool_text::k201;

// One report with the "\n→ rest\n" pointer, for SONG.MML line 12.
std::string report(int code, const std::string& message, const std::string& echo,
                   const std::string& rest) {
  return tool_text::error_right("SONG.MML", 12, code, message, echo, rest);
}

// A key signature written as seven marks for a to g: '+', '-' or '.'.
KeySignature key(const char* marks) {
  KeySignature ks;
  for (size_t i = 0; i < 7; ++i) {
    ks.entries[i] = marks[i] == '+' ? 1 : marks[i] == '-' ? -1 : 0;
  }
  return ks;
}

struct Read {
  ResultCode code;
  BraceNotes notes;
  size_t body_end = 0;
  std::string err;
};

Read read(std::string_view line, const KeySignature& ks = KeySignature{}) {
  Read r;
  CaptureSink err;
  Diagnostics diagnostics;
  diagnostics.console = Console{&err, Charset::SHIFT_JIS};
  diagnostics.base_name = "SONG.MML";
  diagnostics.line_number = 12;
  r.code = read_brace_notes(line, line.find('{'), ks, r.notes, r.body_end, diagnostics);
  r.err = err.text();
  return r;
}

std::vector<std::string> texts(const NoteTokenList& tokens) {
  std::vector<std::string> all;
  for (size_t i = 0; i < tokens.size(); ++i) {
    all.emplace_back(tokens[i]);
  }
  return all;
}

struct BodyCase {
  const char* line;
  const char* key;
  std::vector<std::string> tokens;
  int start_pitch;
  int end_pitch;
  size_t note_count;
  size_t last_note_token;
};

TEST(ReadBraceNotes, CutsTokensAndSetsPitches) {
  const BodyCase cases[] = {
      {"{c>e}4\n", ".......", {"c", ">e"}, 0, 16, 2, 1},
      {"{b>c}4\n", ".......", {"b", ">c"}, 11, 12, 2, 1},
      {"{c<<e}4\n", ".......", {"c", "<<e"}, 0, -20, 2, 1},
      // A mark before the first note only goes into its token.
      {"{>ce}4\n", ".......", {">c", "e"}, 0, 4, 2, 1},
      // A mark after the second note changes no pitch.
      {"{ce>g}4\n", ".......", {"c", "e", ">g"}, 0, 4, 3, 2},
      {"{c+de-f}4\n", ".......", {"c+", "d", "e-", "f"}, 1, 2, 4, 3},
      {"{c-e}4\n", ".......", {"c-", "e"}, -1, 4, 2, 1},
      // Accidentals on the third note change neither pitch.
      {"{cde+}4\n", ".......", {"c", "d", "e+"}, 0, 2, 3, 2},
      {"{fg}4\n", ".....+.", {"f", "g"}, 6, 7, 2, 1},
      {"{f=g}4\n", ".....+.", {"f=", "g"}, 5, 7, 2, 1},
      {"{f+g}4\n", ".....+.", {"f+", "g"}, 7, 7, 2, 1},
      {"{f==g}4\n", ".....+.", {"f==", "g"}, 4, 7, 2, 1},
      // '=' on the second note takes back that note's own entry.
      {"{cf=}4\n", ".....+.", {"c", "f="}, 0, 5, 2, 1},
      // Entry 0 is a: 9 - 1.
      {"{ga}4\n", "-......", {"g", "a"}, 7, 8, 2, 1},
      // Trailing marks are a token of their own, after the last note's token.
      {"{ce<}4\n", ".......", {"c", "e", "<"}, 0, 4, 2, 1},
      {"{ce<+<}4\n", ".......", {"c", "e", "<+", "<"}, 0, 5, 2, 1},
      // The '+' comes while one note is counted; e is cut after it.
      {"{c>+e}4\n", ".......", {"c", ">+", "e"}, 1, 16, 2, 2},
  };
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.line);
    Read r = read(c.line, key(c.key));
    EXPECT_EQ(r.code, ResultCode::OK);
    EXPECT_EQ(texts(r.notes.tokens), c.tokens);
    EXPECT_EQ(r.notes.start_pitch, c.start_pitch);
    EXPECT_EQ(r.notes.end_pitch, c.end_pitch);
    EXPECT_EQ(r.notes.note_count, c.note_count);
    EXPECT_EQ(r.notes.continuous, c.note_count > 2);
    EXPECT_EQ(r.notes.last_note_token, c.last_note_token);
    EXPECT_EQ(r.body_end, std::string(c.line).find('}'));
    EXPECT_EQ(r.err, "");
  }
}

TEST(ReadBraceNotes, ReportsABadNoteWithEchoAndPointer) {
  Read r = read("'A {ce x}\n");
  EXPECT_EQ(r.code, ResultCode::BAD_NOTE_IN_BRACE);
  EXPECT_EQ(r.err,
            "SONG.MML    (00012)  Error 200\n "
            "{} \x92\x86\x82\xC9\x8BK\x92\xE8\x8AO\x82\xCC\x89\xB9\x95\x84\x82\xAA\x82\xA0\x82\xE8"
            "\x82\xDC\x82\xB7\n\n'A {ce\n\x81\xA8  x}\n\n");
}

struct ErrorCase {
  std::string line;
  ResultCode code;
  std::string err;
};

TEST(ReadBraceNotes, ReportsBadAndMissingNotes) {
  const ErrorCase cases[] = {
      // 200 at the space, then 201 through the space.
      {"'A {c+ d}\n", ResultCode::TOO_FEW_NOTES,
       report(200, k200, "'A {c+", " d}\n") + report(201, k201, "'A {c+ ", "d}\n")},
      {"'A {c}4\n", ResultCode::TOO_FEW_NOTES, report(201, k201, "'A {c}", "4\n")},
      {"'A {>} c\n", ResultCode::TOO_FEW_NOTES, report(201, k201, "'A {>}", " c\n")},
      // Two notes were counted, so no 201.
      {"'A {ceG}\n", ResultCode::BAD_NOTE_IN_BRACE, report(200, k200, "'A {ce", "G}\n")},
      // A two-byte character is cut between its bytes, never decoded.
      {"'A {c\x82\xA0g}\n", ResultCode::TOO_FEW_NOTES,
       report(200, k200, "'A {c", "\x82\xA0g}\n") + report(201, k201, "'A {c\x82", "\xA0g}\n")},
      // The line feed is the bad character: the 201 echo takes it along.
      {"'A {c\n", ResultCode::TOO_FEW_NOTES,
       report(200, k200, "'A {c", "\n") + report(201, k201, "'A {c\n", "")},
      // A last line with no line feed: the echo is the whole line, the rest empty.
      {"'A {c", ResultCode::TOO_FEW_NOTES,
       report(200, k200, "'A {c", "") + report(201, k201, "'A {c", "")},
      {"'A {ce", ResultCode::BAD_NOTE_IN_BRACE, report(200, k200, "'A {ce", "")},
      {"'A {ce>", ResultCode::BAD_NOTE_IN_BRACE, report(200, k200, "'A {ce>", "")},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.line);
    Read r = read(c.line);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(ReadBraceNotes, CountsManyNotesWithoutWrapping) {
  for (size_t n : {256u, 300u}) {
    SCOPED_TRACE(n);
    // Built by appending: GCC 12 at -O3 sees a false overlap in "{" + std::string(...).
    std::string line = "{";
    line.append(n, 'c');
    line += "}4\n";
    Read r = read(line);
    EXPECT_EQ(r.code, ResultCode::OK);
    EXPECT_EQ(r.notes.note_count, n);
    EXPECT_EQ(r.notes.tokens.size(), n);
    EXPECT_EQ(r.notes.last_note_token, n - 1);
    EXPECT_TRUE(r.notes.continuous);
    EXPECT_EQ(r.body_end, n + 1);
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
}  // namespace vodiv
