#include <cstdio>

#include "host/files.h"

// The parts of the host layer that the C library covers on every system.

namespace vodiv {

void remove_file(const std::string& path) {
  std::remove(path.c_str());
}

}  // namespace vodiv
