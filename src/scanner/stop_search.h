#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "brace/brace.h"

namespace vodiv {

// The bytes that may start something, by the contexts in which they do;
// every other byte is copied in runs.
enum StopSet : uint8_t {
  STOP_ANYWHERE = 1,    // ' and ;
  STOP_IN_PART = 2,     // l and {
  STOP_WHOLE_NOTE = 4,  // C, until a C command has been taken
  STOP_LINE_FEED = 8,   // the end of every line
  // With STOP_IN_PART: a '{' that opens a construct is passed over, for a
  // pass to which a construct holds no stop (it has no C to look at).
  PASS_CONSTRUCTS = 16,
};

inline uint8_t stop_set(bool in_part, bool whole_count_set, bool passes_constructs = false) {
  if (!in_part) {
    return STOP_ANYWHERE;
  }
  const uint8_t set = whole_count_set ? STOP_ANYWHERE | STOP_IN_PART
                                      : STOP_ANYWHERE | STOP_IN_PART | STOP_WHOLE_NOTE;
  return passes_constructs ? set | PASS_CONSTRUCTS : set;
}

constexpr std::array<uint8_t, 256> make_stop_table() {
  std::array<uint8_t, 256> table{};
  table[static_cast<uint8_t>('\'')] = STOP_ANYWHERE;
  table[static_cast<uint8_t>(';')] = STOP_ANYWHERE;
  table[static_cast<uint8_t>('l')] = STOP_IN_PART;
  table[static_cast<uint8_t>('{')] = STOP_IN_PART;
  table[static_cast<uint8_t>('C')] = STOP_WHOLE_NOTE;
  table[static_cast<uint8_t>('\n')] = STOP_LINE_FEED;
  return table;
}

inline constexpr std::array<uint8_t, 256> kStopTable = make_stop_table();

// Whether the byte at pos is a '{' that the set passes over.
inline bool passed_brace(const char* data, size_t pos, size_t size, uint8_t set) {
  return (set & PASS_CONSTRUCTS) != 0 && data[pos] == '{' && pos + 1 < size &&
         opens_construct(data[pos + 1]);
}

// The first byte of [pos, size) in the set, or size; one byte at a time.
inline size_t find_stop_plain(const char* data, size_t pos, size_t size, uint8_t set) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  while (pos < size &&
         ((kStopTable[bytes[pos]] & set) == 0 || passed_brace(data, pos, size, set))) {
    ++pos;
  }
  return pos;
}

// The first `wanted` or line feed at or after pos, or size; the text must
// be followed by sixteen readable bytes, as for find_padded_stop.
inline size_t find_padded_in_line(const char* data, size_t pos, size_t size, char wanted) {
#if defined(__SSE2__)
  const __m128i feeds = _mm_set1_epi8('\n');
  const __m128i wanted_bytes = _mm_set1_epi8(wanted);
  for (; pos < size; pos += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, feeds), _mm_cmpeq_epi8(bytes, wanted_bytes))));
    if (mask != 0) {
      const size_t found = pos + static_cast<size_t>(__builtin_ctz(mask));
      return found < size ? found : size;
    }
  }
  return size;
#else
  for (; pos < size; ++pos) {
    if (data[pos] == wanted || data[pos] == '\n') {
      return pos;
    }
  }
  return size;
#endif
}

// The first line feed or byte in the set at or after pos, or size: the
// line feed ends every line, whatever the context. The text must be
// followed by sixteen readable bytes: it is read sixteen bytes at a time
// where the processor allows, and what lies past size is never taken. Only
// a search made with kMayPass heeds PASS_CONSTRUCTS, so that the others
// pay nothing for it.
template <bool kMayPass = false>
inline size_t find_padded_stop(const char* data, size_t pos, size_t size, uint8_t set) {
#if defined(__SSE2__)
  const __m128i feeds = _mm_set1_epi8('\n');
  const __m128i apostrophes = _mm_set1_epi8('\'');
  const __m128i semicolons = _mm_set1_epi8(';');
  const __m128i ells = _mm_set1_epi8('l');
  const __m128i braces = _mm_set1_epi8('{');
  const __m128i whole_notes = _mm_set1_epi8('C');
  while (pos < size) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
    __m128i hits = _mm_or_si128(
        _mm_cmpeq_epi8(bytes, feeds),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, apostrophes), _mm_cmpeq_epi8(bytes, semicolons)));
    if ((set & STOP_IN_PART) != 0) {
      hits = _mm_or_si128(hits,
                          _mm_or_si128(_mm_cmpeq_epi8(bytes, ells), _mm_cmpeq_epi8(bytes, braces)));
    }
    if ((set & STOP_WHOLE_NOTE) != 0) {
      hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, whole_notes));
    }
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    while (mask != 0) {
      const size_t found = pos + static_cast<size_t>(__builtin_ctz(mask));
      if (!kMayPass || !passed_brace(data, found, size, set)) {
        return found < size ? found : size;
      }
      mask &= mask - 1;
    }
    pos += 16;
  }
  return size;
#else
  return find_stop_plain(data, pos, size, set | STOP_LINE_FEED);
#endif
}

}  // namespace vodiv
