#include "brace/brace.h"
#include "brace/brace_reader.h"

namespace vodiv {

size_t brace_construct_end(std::string_view text, size_t brace_pos) {
  const BraceReading reading = read_brace(text, brace_pos, nullptr);
  return reading.failed() ? std::string_view::npos : reading.end_pos;
}

}  // namespace vodiv
