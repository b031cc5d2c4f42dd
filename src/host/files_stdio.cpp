#include <cstdio>

#include "host/system.h"

// The parts of the host layer that the C library covers on every system.

namespace vodiv {

std::unique_ptr<ByteSink> create_output_file(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return nullptr;
  }
  return std::make_unique<StdioSink>(file);
}

void remove_file(const std::string& path) {
  std::remove(path.c_str());
}

}  // namespace vodiv
