// Starts commands directly (no shell) many times, in turns, and prints the
// median wall time of each, from the spawn to the end of the wait.
//   startup_timer RUNS [-o FILE] COMMAND [ARGUMENTS...] [-- [-o FILE] COMMAND ...]...
// A command's standard output goes to FILE, emptied before each run, or to
// /dev/null; standard input and standard error are /dev/null. One line per
// command on standard output: "median_us N min_us N  COMMAND...". Exit code
// 1 when a run fails or ends with a status other than 0.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

struct Command {
  std::string output = "/dev/null";
  std::vector<char*> argv;  // ends with nullptr
  std::vector<long> micros;
};

long now_us() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000L + t.tv_nsec / 1000;
}

// One run; the elapsed microseconds, or -1 when it did not end with status 0.
long run_once(const Command& command) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, command.output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const long start = now_us();
  pid_t child = 0;
  const int failed =
      posix_spawnp(&child, command.argv[0], &actions, nullptr, command.argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    std::fprintf(stderr, "startup_timer: %s: %s\n", command.argv[0], std::strerror(failed));
    return -1;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      std::perror("startup_timer: waitpid");
      return -1;
    }
  }
  const long elapsed = now_us() - start;
  if (WIFSIGNALED(status)) {
    std::fprintf(stderr, "startup_timer: %s died by signal %d\n", command.argv[0],
                 WTERMSIG(status));
    return -1;
  }
  if (WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "startup_timer: %s ended with exit code %d\n", command.argv[0],
                 WEXITSTATUS(status));
    return -1;
  }
  return elapsed;
}

int usage() {
  std::fprintf(stderr,
               "usage: startup_timer RUNS [-o FILE] COMMAND [ARGUMENTS...]"
               " [-- [-o FILE] COMMAND ...]...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    return usage();
  }
  char* end = nullptr;
  const long runs = std::strtol(argv[1], &end, 10);
  if (*end != '\0' || runs < 1) {
    return usage();
  }
  std::vector<Command> commands(1);
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    Command& current = commands.back();
    if (arg == "--") {
      commands.emplace_back();
    } else if (arg == "-o" && current.argv.empty() && i + 1 < argc) {
      current.output = argv[++i];
    } else {
      current.argv.push_back(argv[i]);
    }
  }
  for (Command& command : commands) {
    if (command.argv.empty()) {
      return usage();
    }
    command.argv.push_back(nullptr);
  }
  // In turns, so that a change in the machine's load touches every command.
  for (long i = 0; i < runs; ++i) {
    for (Command& command : commands) {
      const long elapsed = run_once(command);
      if (elapsed < 0) {
        return 1;
      }
      command.micros.push_back(elapsed);
    }
  }
  for (Command& command : commands) {
    std::vector<long>& m = command.micros;
    std::sort(m.begin(), m.end());
    const long median =
        m.size() % 2 == 1 ? m[m.size() / 2] : (m[m.size() / 2 - 1] + m[m.size() / 2]) / 2;
    std::printf("median_us %ld min_us %ld ", median, m.front());
    for (char* word : command.argv) {
      if (word != nullptr) {
        std::printf(" %s", word);
      }
    }
    std::printf("\n");
  }
  return 0;
}
