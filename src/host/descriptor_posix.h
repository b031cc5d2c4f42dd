#pragma once

#include <string_view>

namespace vodiv {

// Hands every byte to the descriptor, going on after a signal that was only
// recorded elsewhere and after a short write; false when the system refuses.
// Shared by the files of this layer, which stop once interrupted, and the
// console, which does not.
bool write_all(int descriptor, std::string_view bytes, bool stop_when_interrupted);

}  // namespace vodiv
