#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vodiv::bench {

// A made-up but realistic MML source of exactly total_bytes bytes, in lines
// of line_bytes bytes each (the line feed included; the last line may be
// shorter). The same arguments always give the same bytes, and every source
// converts with result 0: parts of both bend modes, strings, comments with
// Shift_JIS bytes, C, l and key-signature commands, and about one brace
// construct in every 40 bytes. Lines shorter than 25 bytes hold only notes
// outside any part.
std::string generate_song(size_t total_bytes, size_t line_bytes, uint64_t seed = 1);

// The same kind of source, still converting with result 0, but nearly all
// part MML and about one brace construct (or key signature) in every 15
// bytes; meant for lines of about 75 bytes. Every `{` in part MML starts a
// construct or a key signature; a construct is followed by a space or a note.
std::string generate_dense_song(size_t total_bytes, size_t line_bytes, uint64_t seed = 1);

// A source that warns: lengths that do not divide the whole note and dots
// on odd counts, in C, l and brace suffixes alike. With error_code one of
// 200 to 211, the line error_line (counted from 1; 0 lets the seed choose
// one) holds a part that fails with that code, in one of several forms
// picked by the seed. That line may come out longer than line_bytes; the
// source is then a little longer than total_bytes. An error_line past the
// end places no error.
std::string generate_song_with_diagnostics(size_t total_bytes, size_t line_bytes, uint64_t seed,
                                           int error_code = 0, size_t error_line = 0);

}  // namespace vodiv::bench
