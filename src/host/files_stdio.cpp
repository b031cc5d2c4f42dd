#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host/system.h"

// The parts of the host layer that the C library covers on every system.

namespace vodiv {

uint64_t file_size(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<uint64_t>(size);
}

void remove_file(const std::string& path) {
  std::remove(path.c_str());
}

}  // namespace vodiv
