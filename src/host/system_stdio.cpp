#include <cstdio>

#include "host/system.h"

// The parts of the host layer that the C library covers on every system.

namespace vodiv {

std::FILE* create_output_file(const std::string& path) {
  return std::fopen(path.c_str(), "wb");
}

void remove_file(const std::string& path) {
  std::remove(path.c_str());
}

bool close_file(std::FILE* file) {
  return std::fclose(file) == 0;
}

void flush_console() {
  std::fflush(stdout);
  std::fflush(stderr);
}

}  // namespace vodiv
