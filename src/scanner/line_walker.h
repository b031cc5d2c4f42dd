#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "brace/brace_reader.h"
#include "mml/notes.h"
#include "mml/settings.h"
#include "scanner/count_commands.h"
#include "scanner/lexical_span.h"
#include "scanner/lexing.h"
#include "scanner/scanner.h"
#include "scanner/stop_search.h"

namespace vodiv {

// The one reading of the line grammar: what a line is, strings, comments,
// part headers, where the C, l, key-signature and brace commands stand, and
// what each command and construct is and whether it fails. The conversion,
// the light pass, the state walk and the lexical reading are visitors of it,
// so they cannot read the grammar, or judge a command, differently. A
// visitor has
//
//   bool takes_whole_note() const   stop at C in part MML
//   void line_begins()
//   void line_ends(std::string_view text, size_t end)
//                                   end: the line's feed, or text.size() for
//                                   a last line without one
//   void part_header(BendMode mode)
//   void key_entry(size_t entry, int8_t value)
//   Step whole_note(LineText& line, const CommandEvent& event)   at a C
//   Step length(LineText& line, const CommandEvent& event)       at an l
//
// and, optionally,
//
//   Step construct(LineText& line, const Reading& reading)
//                                   at a '{' that starts one: a template of
//                                   the reading (brace_reader.h), which holds
//                                   every token when read with the settings;
//                                   without it constructs are skipped unread
//   bool defers_length(LineText& line, size_t pos)
//                                   at an l: true when the visitor reads it
//                                   later itself, and the walk goes on past
//                                   its letter as past ordinary text
//   bool passes_constructs() const (without construct()) the '{' of a
//                                   construct is not stopped at, so a C in a
//                                   "$hh" of its suffix is handed on as a C
//                                   command: the visitor must tell that apart
//   const FileSettings& settings() const
//                                   the settings in force: commands and
//                                   constructs are then judged by their
//                                   figures too, else by their bytes alone
//   void construct_begins(LineText& line, size_t pos)
//                                   at a '{' that starts a construct, before
//                                   it is read
//   bool resumes_after_error()      after Step::END, leave the rest of the
//                                   line and go on with the next
//   bool run_passed(size_t from, size_t to, ScanState state)
//                                   before each stop and at the line's end:
//                                   [from, to) was passed over in state;
//                                   false ends the walk
//   void lexical_span(std::string_view text, const LexicalSpan& span)
//                                   (SeesLexicalSpans) the stretches the
//                                   walker reads itself: comments, strings,
//                                   part headers and key signatures; such a
//                                   visitor's readings hold the suffix's
//                                   field spans too
//
// Between the stops bytes are passed over unexamined, so a visitor that
// copies them copies runs.

// Where the walk goes on after a command or construct, as its visitor says.
enum class Step : uint8_t {
  PAST,         // after what was read: the number and dots, or the suffix
  PAST_LETTER,  // after its first byte: to this visitor the rest is ordinary text
  LEAVE_LINE,   // at the line's feed: the rest of the line is left
  END,          // the walk ends (or, for a visitor that resumes, the line)
};

namespace line_walk {

template <class Visitor>
constexpr bool kReadsFigures = requires(const Visitor& visitor) {
  visitor.settings();
};

template <class Visitor>
constexpr bool kReadsConstructs = requires(Visitor& visitor, LineText& line,
                                           const BasicBraceReading<InPlaceTokens<0>>& reading) {
  visitor.construct(line, reading);
};

template <class Visitor>
constexpr bool kMayPassConstructs = requires(const Visitor& visitor) {
  visitor.passes_constructs();
};

template <class Visitor>
bool passes_constructs(const Visitor& visitor) {
  if constexpr (kMayPassConstructs<Visitor>) {
    static_assert(!kReadsConstructs<Visitor>, "a construct passed over is not read");
    return visitor.passes_constructs();
  } else {
    return false;
  }
}

template <class Visitor>
const FileSettings* figures_of(const Visitor& visitor) {
  if constexpr (kReadsFigures<Visitor>) {
    return &visitor.settings();
  } else {
    return nullptr;
  }
}

// Moves pos as the step says; false when the walk ends.
inline bool step_to(std::string_view text, Step step, size_t end, size_t& pos) {
  switch (step) {
    case Step::PAST:
      pos = end;
      return true;
    case Step::PAST_LETTER:
      ++pos;
      return true;
    case Step::LEAVE_LINE:
      pos = find_in_line(text, pos, '\n');
      return true;
    case Step::END:
      break;
  }
  return false;
}

// A construct of more tokens than are held in place, read again with
// tokens that grow, out of line: it is rare.
template <class Fields, class Visitor>
[[gnu::noinline]] bool take_grown_construct(LineText& line, size_t& pos, Visitor& visitor) {
  const auto grown = read_brace<NoteTokenList, Fields>(line.text, pos, &visitor.settings());
  return step_to(line.text, visitor.construct(line, grown), grown.end_pos, pos);
}

// Reads the construct at pos and hands the reading on. With the settings,
// the tokens are held in place, and a construct that has more is read again
// with all of them, since the shares of its notes depend on them all; the
// visitor is always handed a reading that holds every token. Without the
// settings only the bytes are judged, and no token is kept.
template <class Visitor>
[[gnu::always_inline]] inline bool take_construct(LineText& line, size_t& pos, Visitor& visitor) {
  using Fields = std::conditional_t<SeesLexicalSpans<Visitor>, SuffixSpans, NoSuffixSpans>;
  if constexpr (kReadsFigures<Visitor>) {
    const auto quick =
        read_brace<InPlaceTokens<kTokensInPlace>, Fields>(line.text, pos, &visitor.settings());
    if (quick.notes.tokens.overflowed()) {
      return take_grown_construct<Fields>(line, pos, visitor);
    }
    return step_to(line.text, visitor.construct(line, quick), quick.end_pos, pos);
  } else {
    const auto bytes = read_brace<InPlaceTokens<0>, Fields>(line.text, pos, nullptr);
    return step_to(line.text, visitor.construct(line, bytes), bytes.end_pos, pos);
  }
}

template <class Visitor>
void tell_span(Visitor& visitor, std::string_view text, SpanKind kind, size_t start, size_t end) {
  if constexpr (SeesLexicalSpans<Visitor>) {
    visitor.lexical_span(text, LexicalSpan{kind, start, end});
  }
}

template <class Visitor>
bool take_brace(LineText& line, size_t& pos, Visitor& visitor) {
  const std::string_view text = line.text;
  const size_t next = pos + 1;
  const char after = next < text.size() ? text[next] : '\n';
  if (has_class(after, ACCIDENTAL)) {
    const size_t brace_pos = pos;
    pos = read_key_signature(text, pos,
                             [&](size_t entry, int8_t value) { visitor.key_entry(entry, value); });
    tell_span(visitor, text, SpanKind::KEY_SIGNATURE, brace_pos, pos);
    return true;
  }
  if (opens_construct(after)) {
    if constexpr (!kReadsConstructs<Visitor>) {
      pos = skip_construct(text, pos);
      return true;
    } else {
      if constexpr (requires { visitor.construct_begins(line, pos); }) {
        visitor.construct_begins(line, pos);
      }
      return take_construct(line, pos, visitor);
    }
  }
  // Not a construct: the brace and the byte after it are passed over,
  // unless that byte is the line's end.
  pos = after == '\n' ? next : next + 1;
  return true;
}

// One stop in the line; false when a command ends the walk.
template <class Visitor>
bool take_stop(LineText& line, ScanState& state, size_t& pos, Visitor& visitor) {
  const std::string_view text = line.text;
  // Every stop but these is a brace, the most usual in a dense song, which
  // is sent past the switch.
  const char stop = text[pos] == '{' ? '\0' : text[pos];
  switch (stop) {
    case '\'': {
      const size_t start = pos;
      BendMode mode = BEND_SEMITONE;
      if (take_apostrophe(state, mode, text, pos)) {
        // The space or tab that ends a header is not shown as part of it.
        tell_span(visitor, text, SpanKind::PART_HEADER, start, state == IN_PART ? pos - 1 : pos);
        visitor.part_header(mode);
      } else if (SeesLexicalSpans<Visitor> && start + 1 < text.size() && text[start + 1] == '"') {
        tell_span(visitor, text, SpanKind::STRING, start, pos);
      }
      return true;
    }
    case ';': {
      const size_t start = pos;
      take_comment(text, pos);
      tell_span(visitor, text, SpanKind::COMMENT, start, pos);
      return true;
    }
    case 'C': {
      const CommandEvent event = read_whole_note_command(text, pos);
      return step_to(text, visitor.whole_note(line, event), event.end, pos);
    }
    case 'l': {
      if constexpr (requires { visitor.defers_length(line, pos); }) {
        if (visitor.defers_length(line, pos)) {
          ++pos;
          return true;
        }
      }
      const CommandEvent event = read_length_command(text, pos, figures_of(visitor));
      return step_to(text, visitor.length(line, event), event.end, pos);
    }
    default:
      break;
  }
  return take_brace(line, pos, visitor);
}

template <class Visitor>
bool resumes_after_error(Visitor& visitor) {
  if constexpr (requires { visitor.resumes_after_error(); }) {
    return visitor.resumes_after_error();
  } else {
    return false;
  }
}

// Where the line after a failed command starts, for a visitor that resumes. What the line set
// before the failure stays set; a command only fails outside a string, so no string is open.
inline size_t past_failed_line(std::string_view text, size_t pos, bool& in_string) {
  in_string = false;
  const size_t end = find_in_line(text, std::min(pos, text.size()), '\n');
  return end == text.size() ? end : end + 1;
}

// Walks the line at the start of text; returns where the next line starts
// (text.size() after the last one), or npos when a visitor ended the walk.
template <class Visitor>
size_t walk_line(std::string_view text, bool& in_string, Visitor& visitor) {
  LineText line{text};
  ScanState state = LINE_TOP;
  size_t pos = 0;
  if (in_string) {
    continue_string(state, text, pos, 0);
    line_walk::tell_span(visitor, text, SpanKind::STRING, 0, pos);
  }
  for (;;) {
    const size_t run_start = pos;
    // An open string has already taken the rest of the line.
    if (state != IN_STRING) {
      pos = find_padded_stop<kMayPassConstructs<Visitor>>(
          text.data(), pos, text.size(),
          stop_set(state == IN_PART, !visitor.takes_whole_note(), passes_constructs(visitor)));
    }
    if constexpr (requires { visitor.run_passed(run_start, pos, state); }) {
      if (!visitor.run_passed(run_start, pos, state)) {
        return std::string_view::npos;
      }
    }
    if (pos == text.size() || text[pos] == '\n') {
      in_string = state == IN_STRING;
      visitor.line_ends(text, pos);
      return pos == text.size() ? pos : pos + 1;
    }
    if (!take_stop(line, state, pos, visitor)) {
      return resumes_after_error(visitor) ? past_failed_line(text, pos, in_string)
                                          : std::string_view::npos;
    }
  }
}

}  // namespace line_walk

// Walks the stretch of whole lines, which is followed by kTextPadding
// readable bytes; in_string says whether a string is open before it and,
// after it, whether one is open then. False when a command ended the walk.
template <class Visitor>
bool walk_lines(std::string_view lines, bool& in_string, Visitor& visitor) {
  size_t line_start = 0;
  while (line_start < lines.size()) {
    visitor.line_begins();
    const size_t next = line_walk::walk_line(lines.substr(line_start), in_string, visitor);
    if (next == std::string_view::npos) {
      return false;
    }
    line_start += next;
  }
  return true;
}

}  // namespace vodiv
