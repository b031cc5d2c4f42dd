// Writes a generated MML source to standard output.
//   generate_song SIZE [LINE_BYTES [SEED]]
// SIZE and LINE_BYTES take a K or M suffix (KiB, MiB); LINE_BYTES is 40 by default.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "song_generator.h"

namespace {

bool parse_size(const char* text, size_t& value) {
  char* end = nullptr;
  unsigned long long number = std::strtoull(text, &end, 10);
  if (end == text) {
    return false;
  }
  if (*end == 'K' || *end == 'k') {
    number *= 1024;
    ++end;
  } else if (*end == 'M' || *end == 'm') {
    number *= 1024 * 1024;
    ++end;
  }
  value = static_cast<size_t>(number);
  return *end == '\0' && value > 0;
}

}  // namespace

int main(int argc, char** argv) {
  size_t total = 0;
  size_t line = 40;
  unsigned long long seed = 1;
  if (argc < 2 || argc > 4 || !parse_size(argv[1], total) ||
      (argc > 2 && !parse_size(argv[2], line)) || line < 2) {
    std::fprintf(stderr, "usage: generate_song SIZE[K|M] [LINE_BYTES[K|M] [SEED]]\n");
    return 2;
  }
  if (argc > 3) {
    seed = std::strtoull(argv[3], nullptr, 10);
  }
  const std::string song = vodiv::bench::generate_song(total, line, seed);
  if (std::fwrite(song.data(), 1, song.size(), stdout) != song.size() || std::fflush(stdout) != 0) {
    std::perror("generate_song");
    return 1;
  }
  return 0;
}
