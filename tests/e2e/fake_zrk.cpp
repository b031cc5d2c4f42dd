// A stand-in for the MML compiler, driven by environment variables:
//   FAKE_ZRK_LOG     append this run's arguments: each one followed by "\n",
//                    then the line "--" closing the run
//   FAKE_ZRK_COPY    copy the file named by the first argument here
//   FAKE_ZRK_EXPECT  exit with status 9 unless the file named by the first
//                    argument holds exactly the bytes of this file
//   FAKE_ZRK_SAY     print this text and a line break on standard output
//   FAKE_ZRK_SIGNAL  (POSIX) die by this signal
//   FAKE_ZRK_IGNORE  (POSIX) ignore this signal from the start
//   FAKE_ZRK_READY   (POSIX) create this file after the above
//   FAKE_ZRK_WAIT    (POSIX) then wait until this file exists, a minute at most
//   FAKE_ZRK_STATUS  exit with this status (0 when unset)
// Files are opened in binary mode so the bytes are the same on every system.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <time.h>

#include <csignal>
#endif

namespace {

const char* setting(const char* name) {
  const char* value = std::getenv(name);
  return (value != nullptr && *value != '\0') ? value : nullptr;
}

void append_log(const char* path, int argc, char** argv) {
  std::FILE* log = std::fopen(path, "ab");
  if (log == nullptr) {
    return;
  }
  for (int i = 1; i < argc; ++i) {
    std::fwrite(argv[i], 1, std::strlen(argv[i]), log);
    std::fputc('\n', log);
  }
  std::fputs("--\n", log);
  std::fclose(log);
}

void copy_file(const char* from, const char* to) {
  std::FILE* in = std::fopen(from, "rb");
  if (in == nullptr) {
    return;
  }
  std::FILE* out = std::fopen(to, "wb");
  if (out != nullptr) {
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
      std::fwrite(buffer, 1, got, out);
    }
    std::fclose(out);
  }
  std::fclose(in);
}

std::string whole_file(const char* path) {
  std::string bytes;
  std::FILE* in = std::fopen(path, "rb");
  if (in == nullptr) {
    return "(missing)";
  }
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    bytes.append(buffer, got);
  }
  std::fclose(in);
  return bytes;
}

#ifndef _WIN32
bool exists(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    return false;
  }
  std::fclose(file);
  return true;
}

// Lets a test act while the compiler runs, with no fixed sleep.
void hold(const char* ready, const char* wait) {
  if (ready != nullptr) {
    std::FILE* file = std::fopen(ready, "wb");
    if (file != nullptr) {
      std::fclose(file);
    }
  }
  const timespec pause = {0, 5 * 1000 * 1000};
  for (int i = 0; wait != nullptr && i < 12000 && !exists(wait); ++i) {
    nanosleep(&pause, nullptr);
  }
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // The same bytes as on POSIX: no carriage return before each line feed.
  _setmode(_fileno(stdout), _O_BINARY);
#else
  if (const char* sig = setting("FAKE_ZRK_IGNORE")) {
    std::signal(std::atoi(sig), SIG_IGN);
  }
#endif
  if (const char* log = setting("FAKE_ZRK_LOG")) {
    append_log(log, argc, argv);
  }
  if (const char* copy = setting("FAKE_ZRK_COPY"); copy != nullptr && argc > 1) {
    copy_file(argv[1], copy);
  }
  if (const char* expected = setting("FAKE_ZRK_EXPECT");
      expected != nullptr && (argc < 2 || whole_file(argv[1]) != whole_file(expected))) {
    std::fputs("zrk: the intermediate file is not the one expected\n", stderr);
    return 9;
  }
  if (const char* say = setting("FAKE_ZRK_SAY")) {
    std::fputs(say, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
#ifndef _WIN32
  hold(setting("FAKE_ZRK_READY"), setting("FAKE_ZRK_WAIT"));
  if (const char* sig = setting("FAKE_ZRK_SIGNAL")) {
    std::raise(std::atoi(sig));
  }
#endif
  const char* status = setting("FAKE_ZRK_STATUS");
  return status != nullptr ? std::atoi(status) : 0;
}
