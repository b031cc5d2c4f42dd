#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mml/notes.h"
#include "mml/settings.h"
#include "scanner/lexical_span.h"
#include "scanner/lexing.h"
#include "scanner/scanner.h"
#include "scanner/stop_search.h"

namespace vodiv {

// The one reading of the line grammar: what a line is, strings, comments,
// part headers, and where the C, l, key-signature and brace commands stand.
// The conversion and the light pass are visitors of it, so they cannot read
// the grammar differently. A visitor has
//
//   bool takes_whole_note() const   stop at C in part MML
//   void line_begins()
//   void line_ends(std::string_view text, size_t end)
//                                   end: the line's feed, or text.size() for
//                                   a last line without one
//   void part_header(BendMode mode)
//   void key_entry(size_t entry, int8_t value)
//   bool whole_note(LineText& line, size_t& pos)   at a C
//   bool length(LineText& line, size_t& pos)       at an l
//   bool construct(LineText& line, size_t& pos)    at a '{' that starts one
//   bool resumes_after_error()                    optional: after a command
//                                   gave false, leave the rest of the line
//                                   and go on with the next
//
// and, if it wants to know what the walk passes over,
//
//   bool run_passed(size_t from, size_t to, ScanState state)
//                                   before each stop and at the line's end:
//                                   [from, to) was passed over in state;
//                                   false ends the walk
//
// and, if it wants them (SeesLexicalSpans), the stretches the walker reads
// itself: comments, strings, part headers and key signatures,
//
//   void lexical_span(std::string_view text, const LexicalSpan& span)
//
// The three commands move pos past what they take; false ends the walk.
// Between the stops bytes are passed over unexamined, so a visitor that
// copies them copies runs.

namespace line_walk {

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
  if (after == '+' || after == '-' || after == '=') {
    const size_t brace_pos = pos;
    pos = read_key_signature(text, pos,
                             [&](size_t entry, int8_t value) { visitor.key_entry(entry, value); });
    tell_span(visitor, text, SpanKind::KEY_SIGNATURE, brace_pos, pos);
    return true;
  }
  if (has_class(after, NOTE_LETTER | OCTAVE_MARK)) {
    return visitor.construct(line, pos);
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
  switch (text[pos]) {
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
    case 'C':
      return visitor.whole_note(line, pos);
    case 'l':
      return visitor.length(line, pos);
    default:
      return take_brace(line, pos, visitor);
  }
}

template <class Visitor>
bool resumes_after_error(Visitor& visitor) {
  if constexpr (requires { visitor.resumes_after_error(); }) {
    return visitor.resumes_after_error();
  } else {
    return false;
  }
}

// Where the line after a failed command starts. What the line set before
// the failure stays set; a command only fails outside a string, so no
// string is open.
inline size_t past_failed_line(std::string_view text, size_t pos, bool& in_string) {
  in_string = false;
  const size_t end = find_in_line(text, std::min(pos, text.size()), '\n');
  return end == text.size() ? end : end + 1;
}

// Walks the line at the start of text; returns where the next line starts
// (text.size() after the last one), or npos when a command ended the walk.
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
      pos = find_padded_stop(text.data(), pos, text.size(),
                             stop_set(state == IN_PART, !visitor.takes_whole_note()));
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
