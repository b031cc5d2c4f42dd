// Writes a generated MML source to standard output.
//   generate_song [--dense | --diagnostics] [--error=CODE[@LINE]] SIZE [LINE_BYTES [SEED]]
// SIZE and LINE_BYTES take a K or M suffix (KiB, MiB). The plain song (the
// default, 40-byte lines) and the dense one (75-byte lines) convert with
// result 0; --diagnostics warns throughout, and --error (which implies it)
// also fails with CODE (200 to 211) on line LINE, or on a line the seed picks.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "song_generator.h"

namespace {

enum class Style { PLAIN, DENSE, DIAGNOSTICS };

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

// CODE or CODE@LINE.
bool parse_error(const char* text, int& code, size_t& line) {
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  if (end == text || number < 200 || number > 211) {
    return false;
  }
  code = static_cast<int>(number);
  if (*end == '@') {
    return parse_size(end + 1, line);
  }
  return *end == '\0';
}

int usage() {
  std::fprintf(stderr,
               "usage: generate_song [--dense | --diagnostics] [--error=CODE[@LINE]]"
               " SIZE[K|M] [LINE_BYTES[K|M] [SEED]]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Style style = Style::PLAIN;
  int error_code = 0;
  size_t error_line = 0;
  const char* positional[3] = {};
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--dense") {
      style = Style::DENSE;
    } else if (arg == "--diagnostics") {
      style = Style::DIAGNOSTICS;
    } else if (arg.starts_with("--error=")) {
      if (!parse_error(argv[i] + std::strlen("--error="), error_code, error_line)) {
        return usage();
      }
      style = Style::DIAGNOSTICS;
    } else if (count < 3) {
      positional[count++] = argv[i];
    } else {
      return usage();
    }
  }
  size_t total = 0;
  size_t line = style == Style::DENSE ? 75 : 40;
  unsigned long long seed = 1;
  if (count < 1 || !parse_size(positional[0], total) ||
      (count > 1 && !parse_size(positional[1], line)) || line < 2) {
    return usage();
  }
  if (count > 2) {
    seed = std::strtoull(positional[2], nullptr, 10);
  }
  std::string song;
  switch (style) {
    case Style::PLAIN:
      song = vodiv::bench::generate_song(total, line, seed);
      break;
    case Style::DENSE:
      song = vodiv::bench::generate_dense_song(total, line, seed);
      break;
    case Style::DIAGNOSTICS:
      song =
          vodiv::bench::generate_song_with_diagnostics(total, line, seed, error_code, error_line);
      break;
  }
  if (std::fwrite(song.data(), 1, song.size(), stdout) != song.size() || std::fflush(stdout) != 0) {
    std::perror("generate_song");
    return 1;
  }
  return 0;
}
