#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "host/compiler.h"

extern char** environ;

namespace vodiv {

namespace {

constexpr std::string_view kCompilerName = "zrk";
constexpr const char* kShell = "/bin/sh";
// How the tool takes these signals while the compiler runs, as the system's
// own command runner does: Ctrl-C and Ctrl-\ are for the compiler alone. The
// end of a child is always kept for waitpid, even if the tool was started
// with SIGCHLD ignored, which would make the system discard its status.
struct WhileCompiling {
  int signal;
  bool ignored;  // else the default
};
constexpr WhileCompiling kWhileCompiling[] = {{SIGINT, true}, {SIGQUIT, true}, {SIGCHLD, false}};

// The dispositions the tool had before the compiler started, which the
// compiler gets back and the tool takes up again after it.
struct Dispositions {
  struct sigaction actions[std::size(kWhileCompiling)];
};

// The directories to search: PATH, or the system's default when it is unset.
std::string search_path() {
  const char* path = std::getenv("PATH");
  std::string search;
  if (path != nullptr) {
    search = path;
  } else {
    size_t size = confstr(_CS_PATH, nullptr, 0);
    if (size > 0) {
      search.resize(size);
      confstr(_CS_PATH, search.data(), size);
      search.resize(size - 1);
    }
  }
  return search;
}

// Each directory of PATH with the compiler's name after it. An empty entry
// does not stand for the current directory, so a zrk lying in the song's
// folder is never run by chance.
std::vector<std::string> compiler_candidates() {
  const std::string search = search_path();
  std::vector<std::string> candidates;
  size_t start = 0;
  while (start <= search.size()) {
    size_t colon = search.find(':', start);
    if (colon == std::string::npos) {
      colon = search.size();
    }
    std::string_view dir(search.data() + start, colon - start);
    if (!dir.empty()) {
      std::string candidate(dir);
      if (candidate.back() != '/') {
        candidate.push_back('/');
      }
      candidate.append(kCompilerName);
      candidates.push_back(std::move(candidate));
    }
    start = colon + 1;
  }
  return candidates;
}

// Failures that concern one candidate only, after which the search goes on
// as the system's own command search does: no such file, no permission to
// run it, or an interpreter named in it that is missing.
bool is_candidate_failure(int error) {
  switch (error) {
    case EACCES:
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case ESTALE:
    case ENODEV:
    case ETIMEDOUT:
      return true;
    default:
      return false;
  }
}

// The child's side, between fork and exec: only calls that are safe there.
// shell_argv is "/bin/sh", the compiler's argument zero, then the words; a
// file the system cannot run itself (no "#!" line) is handed to the shell
// with the same words. The failure that ends the search goes back through
// the pipe.
[[noreturn]] void exec_compiler(const std::vector<std::string>& candidates, char** shell_argv,
                                const Dispositions& previous, int report) {
  for (size_t i = 0; i < std::size(kWhileCompiling); ++i) {
    sigaction(kWhileCompiling[i].signal, &previous.actions[i], nullptr);
  }
  char* const name = shell_argv[1];
  int error = ENOENT;
  for (const std::string& candidate : candidates) {
    execve(candidate.c_str(), shell_argv + 1, environ);
    error = errno;
    if (error == ENOEXEC) {
      shell_argv[1] = const_cast<char*>(candidate.c_str());
      execve(kShell, shell_argv, environ);
      error = errno;
      shell_argv[1] = name;
    }
    if (!is_candidate_failure(error)) {
      break;
    }
  }
  while (::write(report, &error, sizeof error) < 0 && errno == EINTR) {
  }
  _exit(127);
}

// Takes the signals as kWhileCompiling says, keeping what was there before.
void take_signals_for_compiling(Dispositions& previous) {
  for (size_t i = 0; i < std::size(kWhileCompiling); ++i) {
    struct sigaction action = {};
    action.sa_handler = kWhileCompiling[i].ignored ? SIG_IGN : SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(kWhileCompiling[i].signal, &action, &previous.actions[i]);
  }
}

void restore_signals(const Dispositions& previous) {
  for (size_t i = 0; i < std::size(kWhileCompiling); ++i) {
    sigaction(kWhileCompiling[i].signal, &previous.actions[i], nullptr);
  }
}

// True when the child's end of the report pipe closed with nothing written,
// which a successful exec does.
bool compiler_started(int report) {
  int start_error = 0;
  ssize_t got = 0;
  while ((got = ::read(report, &start_error, sizeof start_error)) < 0 && errno == EINTR) {
  }
  return got == 0;
}

bool wait_for_child(pid_t child, int& status) {
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

int exit_status_of(int status) {
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status);
  }
  if (WIFSIGNALED(status)) {
    return 128 + WTERMSIG(status);
  }
  return -1;
}

}  // namespace

int run_compiler(const std::string& output_name, const std::string& second_name,
                 const std::vector<std::string>& compiler_options) {
  const std::vector<std::string> candidates = compiler_candidates();
  if (candidates.empty()) {
    return -1;
  }
  std::string shell(kShell);
  std::string name(kCompilerName);
  std::vector<char*> shell_argv = {shell.data(), name.data(),
                                   const_cast<char*>(output_name.c_str())};
  if (!second_name.empty()) {
    shell_argv.push_back(const_cast<char*>(second_name.c_str()));
  }
  for (const std::string& option : compiler_options) {
    shell_argv.push_back(const_cast<char*>(option.c_str()));
  }
  shell_argv.push_back(nullptr);

  // The child reports a failed start through a pipe that a successful exec
  // closes; nothing read means the compiler runs.
  int report[2];
  if (pipe(report) != 0) {
    return -1;
  }
  fcntl(report[0], F_SETFD, FD_CLOEXEC);
  fcntl(report[1], F_SETFD, FD_CLOEXEC);
  Dispositions previous;
  take_signals_for_compiling(previous);
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    exec_compiler(candidates, shell_argv.data(), previous, report[1]);
  }
  close(report[1]);
  const bool started = child > 0 && compiler_started(report[0]);
  close(report[0]);
  int status = 0;
  const bool waited = child > 0 && wait_for_child(child, status);
  restore_signals(previous);
  if (!started || !waited) {
    return -1;
  }
  return exit_status_of(status);
}

}  // namespace vodiv
