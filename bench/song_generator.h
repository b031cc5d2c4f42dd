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

}  // namespace vodiv::bench
