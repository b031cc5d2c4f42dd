#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "host/byte_io.h"

namespace vodiv {

// The regular file open at `descriptor`, mapped whole for reading; null
// when it is empty or cannot be mapped, or while another mapping lives. A
// file that shrinks under the mapping does not end the process: the pages
// it lost read as zeros, and the view has failed.
std::unique_ptr<SourceView> map_whole_file(int descriptor);

// Writes the pieces one after another from `offset` in the file, in one
// call where it takes them all, going on after a short write and after a
// signal that was only recorded elsewhere, unless stopping is asked for;
// false when the system refuses.
bool write_all_at(int descriptor, uint64_t offset, std::span<const std::string_view> pieces,
                  bool stop_when_interrupted);

}  // namespace vodiv
