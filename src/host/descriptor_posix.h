#pragma once

#include <sys/stat.h>

#include <memory>
#include <string_view>

#include "host/byte_io.h"
#include "host/files.h"

namespace vodiv {

// Hands every byte to the descriptor, going on after a signal that was only
// recorded elsewhere and after a short write; false when the system refuses.
// Shared by the files of this layer, which stop once interrupted, and the
// console, which does not.
bool write_all(int descriptor, std::string_view bytes, bool stop_when_interrupted);

// Opened without waiting, a descriptor then waits as any other does.
void clear_non_blocking(int descriptor);

FileIdentity identity_of(const struct stat& info);

// The intermediate file's writer over a descriptor, which it closes.
std::unique_ptr<ByteSink> make_file_sink(int descriptor);

}  // namespace vodiv
