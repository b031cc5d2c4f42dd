#include "brace/brace.h"
#include "brace/brace_reader.h"

namespace vodiv {

size_t brace_construct_end(std::string_view text, size_t brace_pos) {
  // Only where the construct ends is wanted, so its tokens are not kept.
  const auto reading = read_brace<InPlaceTokens<0>>(text, brace_pos, nullptr);
  return reading.failed ? std::string_view::npos : reading.end_pos;
}

}  // namespace vodiv
