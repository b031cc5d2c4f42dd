#pragma once

#include <memory>

#include "host/byte_io.h"

namespace vodiv {

// Standard input as raw bytes, for a program that talks over its standard
// streams: each read waits only until some bytes have come and returns
// those; ready() looks, without waiting, whether bytes (or the end) have
// come (on Windows for a file or a pipe; a console says false). On Windows standard input and
// output are switched to binary mode, so that no line end is changed on the way in or out.
std::unique_ptr<ByteSource> open_standard_input();

}  // namespace vodiv
