#pragma once

// Runs a real program for the end-to-end tests: its standard output and
// error read to the end, no standard input, and a deadline after which it is
// killed with every process it started.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "support/work_files.h"

extern char** environ;

namespace vodiv {

struct Outcome {
  std::string out;
  std::string err;
  int code = -1;  // 1000 + the signal number when it was killed
  bool timed_out = false;
};

struct Command {
  std::vector<std::string> words;  // the program's path first
  std::vector<std::string> env;
  std::filesystem::path dir;
  int seconds = 60;
  // Runs in the child just before exec, its output already in place; false
  // ends the child with 126.
  std::function<bool()> prepare;
};

// This process's environment less the entries that start with a prefix.
inline std::vector<std::string> environment_without(
    std::initializer_list<std::string_view> prefixes) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    bool dropped = false;
    for (const std::string_view prefix : prefixes) {
      dropped = dropped || text.starts_with(prefix);
    }
    if (!dropped) {
      env.emplace_back(text);
    }
  }
  return env;
}

namespace detail {

// The child leads a process group of its own, so that a deadline can end a
// program together with its helpers (a browser starts several).
[[noreturn]] inline void exec_child(const Command& command, std::vector<char*>& argv,
                                    std::vector<char*>& envp, int out, int err) {
  setpgid(0, 0);
  const int null_in = open("/dev/null", O_RDONLY);
  if (chdir(command.dir.c_str()) != 0 || null_in < 0) {
    _exit(126);
  }
  dup2(null_in, 0);
  dup2(out, 1);
  dup2(err, 2);
  if (command.prepare && !command.prepare()) {
    _exit(126);
  }
  execve(argv[0], argv.data(), envp.data());
  _exit(127);
}

// Reads both pipes to their ends, or until the deadline; false when it came.
inline bool read_until_closed(int out, int err, Outcome& outcome,
                              std::chrono::steady_clock::time_point deadline) {
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  std::string* sinks[2] = {&outcome.out, &outcome.err};
  int open_count = 2;
  bool in_time = true;
  while (open_count > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      in_time = false;
      break;
    }
    if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) {
      break;
    }
    for (int idx = 0; idx < 2; ++idx) {
      if (fds[idx].fd < 0 || fds[idx].revents == 0) {
        continue;
      }
      char buffer[4096];
      const ssize_t got = read(fds[idx].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[idx]->append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(fds[idx].fd);
        fds[idx].fd = -1;
        --open_count;
      }
    }
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) {
      close(fd.fd);
    }
  }
  return in_time;
}

}  // namespace detail

// Code -1 with nothing read when the pipes could not be made or the fork failed.
inline Outcome run_program(const Command& command) {
  std::vector<std::string> words = command.words;
  std::vector<std::string> env = command.env;
  std::vector<char*> argv = word_pointers(words);
  std::vector<char*> envp = word_pointers(env);
  Outcome outcome;
  int out_pipe[2];
  int err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
    return outcome;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(command.seconds);
  const pid_t child = fork();
  if (child == 0) {
    detail::exec_child(command, argv, envp, out_pipe[1], err_pipe[1]);
  }
  if (child > 0) {
    setpgid(child, child);  // as the child does, whichever runs first
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (child < 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    return outcome;
  }
  outcome.timed_out = !detail::read_until_closed(out_pipe[0], err_pipe[0], outcome, deadline);
  if (outcome.timed_out) {
    kill(-child, SIGKILL);
    kill(child, SIGKILL);  // in case it died before it made its group
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  return outcome;
}

}  // namespace vodiv
