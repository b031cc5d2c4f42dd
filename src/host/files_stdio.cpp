#include "host/files.h"

// The parts of the host layer that the C library covers on every system.

namespace vodiv {

namespace {

// splitmix64: every attempt's number differs from every other's, and a
// small change of the seed changes every bit.
uint64_t mixed(uint64_t value) {
  value += 0x9E3779B97F4A7C15u;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9u;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBu;
  return value ^ (value >> 31);
}

}  // namespace

std::string new_file_name(std::string_view directory, uint64_t seed, unsigned attempt) {
  // Lower case and digits only, so that no file system folds two names
  // into one and none of the bytes means anything in a name.
  constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
  uint64_t draw = mixed(seed + attempt * 0x2545F4914F6CDD1Du);
  std::string name(directory);
  name += "vodiv-";
  for (int i = 0; i < 8; ++i) {
    name += kDigits[draw % kDigits.size()];
    draw /= kDigits.size();
  }
  name += ".tmp";
  return name;
}

}  // namespace vodiv
