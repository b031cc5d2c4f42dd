#pragma once

#include <cstddef>
#include <string_view>

#include "mml/line_text.h"
#include "mml/notes.h"
#include "scanner/scanner.h"
#include "scanner/stop_search.h"

namespace vodiv {

// The lexical handlers of the line walker. Each sees `text`: the current
// line from its first byte on, possibly with more lines after it, followed
// by the walker's padding; nothing is looked for past the line's feed.

// The first of `wanted` or the line feed at or after from, or the end.
inline size_t find_in_line(std::string_view text, size_t from, char wanted) {
  return find_padded_in_line(text.data(), from, text.size(), wanted);
}

// A double quote closes a string unless a backslash stands just before it;
// the line's first byte has nothing before it. Without one the string runs
// on to the line feed.
inline void continue_string(ScanState& state, std::string_view text, size_t& read_pos,
                            size_t from) {
  size_t pos = from;
  for (;;) {
    pos = find_in_line(text, pos, '"');
    if (pos == text.size() || text[pos] == '\n') {
      read_pos = pos;
      state = IN_STRING;
      return;
    }
    if (pos == 0 || text[pos - 1] != '\\') {
      read_pos = pos + 1;
      state = LINE_TOP;
      return;
    }
    ++pos;
  }
}

// A part header or a string at an apostrophe; true for a header, whose
// bend mode is then set.
inline bool take_apostrophe(ScanState& state, BendMode& bend_mode, std::string_view text,
                            size_t& read_pos) {
  state = LINE_TOP;
  const size_t next = read_pos + 1;
  if (next < text.size() && text[next] == '"') {
    continue_string(state, text, read_pos, next + 1);
    return false;
  }
  if (next < text.size() && has_class(text[next], PART_LETTER)) {
    bend_mode = part_bend_mode(text[next]);
    size_t pos = next + 1;
    while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t' && text[pos] != '\n') {
      ++pos;
    }
    if (pos == text.size() || text[pos] == '\n') {
      read_pos = pos;
      return true;
    }
    read_pos = pos + 1;
    state = IN_PART;
    return true;
  }
  read_pos = next;
  return false;
}

inline void take_comment(std::string_view text, size_t& read_pos) {
  const size_t close = find_in_line(text, read_pos + 1, ';');
  read_pos = close < text.size() && text[close] == ';' ? close + 1 : close;
}

// "{+...}", "{-...}" or "{=...}" from its brace on: each letter a to g up to
// the '}' is handed to set_entry with the sign's value. Without its '}' the
// command runs to the line's end, and the feed is left to the line. Returns
// where the command ends.
template <class SetEntry>
size_t read_key_signature(std::string_view text, size_t brace_pos, SetEntry set_entry) {
  const char sign = text[brace_pos + 1];
  const int8_t value = sign == '+' ? 1 : sign == '-' ? -1 : 0;
  size_t pos = brace_pos + 2;
  while (pos < text.size() && text[pos] != '}' && text[pos] != '\n') {
    const char letter = text[pos];
    if (letter >= 'a' && letter <= 'g') {
      set_entry(static_cast<size_t>(letter - 'a'), value);
    }
    ++pos;
  }
  return pos < text.size() && text[pos] == '}' ? pos + 1 : pos;
}

}  // namespace vodiv
