#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vodiv {

// What a stretch of a line is, as the line walker reads it.
enum class SpanKind : uint8_t {
  COMMENT,
  STRING,         // one span for each line of a string that runs on
  PART_HEADER,    // the apostrophe and the bytes up to the space or tab
  COMMAND,        // a C or l command that is taken
  KEY_SIGNATURE,  // from its brace through its '}' or to the line's end
  CONSTRUCT,      // from the '{' through the suffix, as far as it was read
  NUMBER,         // a number of the command or construct just before it
};

// A stretch of the line being walked, in byte columns from its first byte.
struct LexicalSpan {
  SpanKind kind = SpanKind::COMMENT;
  size_t start = 0;
  size_t end = 0;

  friend bool operator==(const LexicalSpan&, const LexicalSpan&) = default;
};

// A visitor of the line walker that wants the comments, strings, part
// headers and key signatures as well; the others are compiled without them.
template <class Visitor>
concept SeesLexicalSpans = requires(Visitor& visitor, std::string_view text,
                                    const LexicalSpan& span) {
  visitor.lexical_span(text, span);
};

}  // namespace vodiv
