#pragma once

// The one way the test suites run a real program: in a process group of its
// own, its standard streams on pipes, files or the null device, its output
// read while it is fed, and every wait with a deadline after which it is
// killed with every process it started.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/work_files.h"

extern char** environ;

namespace vodiv {

using Clock = std::chrono::steady_clock;

// The exit status of a program ended by a signal is this plus its number.
constexpr int kKilledBy = 1000;

struct Command {
  std::vector<std::string> words;  // the program's path first
  std::vector<std::string> env;    // the whole environment
  std::filesystem::path dir = {};  // where it runs; the test's own when empty
  int seconds = 60;                // for run_program: the deadline
  // Runs in the child just before exec, its streams already in place; false
  // ends the child with 126.
  std::function<bool()> prepare = {};
  bool input = false;         // standard input is a pipe that the test writes, else the null device
  std::string out_file = {};  // standard output goes to this file; a pipe when empty
  std::string err_file = {};  // likewise standard error
  bool error_on_output = false;  // standard error shares standard output's pipe or file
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

// A program running while the test talks to it, reads it and waits for it.
// One still running when this goes is killed with its group.
class ChildProcess {
 public:
  explicit ChildProcess(const Command& command) { start(command); }
  ~ChildProcess() {
    close_input();
    for (Stream* stream : {&out_, &err_}) {
      close_stream(*stream);
    }
    if (pid_ > 0 && !status_.has_value()) {
      kill_group();
      int status = 0;
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // What came on its standard output and error pipes so far.
  std::string& out() { return out_.text; }
  const std::string& err() const { return err_.text; }
  bool out_ended() const { return out_.fd < 0; }

  // Hands every byte to its input, reading its output meanwhile so that
  // neither side can block the other; false at the deadline or when the
  // program no longer reads.
  bool write_all(std::string_view bytes, Clock::duration timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (!bytes.empty()) {
      if (in_ < 0 || !pump(deadline, &bytes)) {
        return false;
      }
    }
    return true;
  }

  void close_input() {
    if (in_ >= 0) {
      close(in_);
      in_ = -1;
    }
  }

  // Reads its output and error until `done` holds or both have ended;
  // false at the deadline.
  bool read_until(Clock::time_point deadline, const std::function<bool()>& done) {
    while (!done()) {
      if (out_.fd < 0 && err_.fd < 0) {
        return true;
      }
      if (!pump(deadline, nullptr)) {
        return false;
      }
    }
    return true;
  }
  bool read_to_end(Clock::time_point deadline) {
    return read_until(deadline, [] { return false; });
  }

  // Its exit status once it has ended, kKilledBy plus the signal that ended
  // it; none while it runs.
  std::optional<int> exit_status() {
    int status = 0;
    if (!status_.has_value() && pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : kKilledBy + WTERMSIG(status);
    }
    return status_;
  }

  // Waits for its end, reading its output meanwhile; one still running at
  // the deadline is killed with its group and gives none.
  std::optional<int> wait_exit(Clock::duration timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (!exit_status().has_value()) {
      if (Clock::now() > deadline) {
        kill_group();
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        status_ = -1;
        return std::nullopt;
      }
      if (out_.fd >= 0 || err_.fd >= 0) {
        pump(std::min(deadline, Clock::now() + std::chrono::milliseconds(2)), nullptr);
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
    return status_;
  }

  void kill_group() {
    if (pid_ > 0) {
      kill(-pid_, SIGKILL);
      kill(pid_, SIGKILL);  // in case it died before it made its group
    }
  }

  // The resident memory in kilobytes, from /proc; 0 where it cannot be read.
  long resident_kilobytes() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmRSS:", 0) == 0) {
        return std::stol(line.substr(6));
      }
    }
    return 0;
  }

 private:
  struct Stream {
    int fd = -1;
    std::string text;
  };

  static void close_stream(Stream& stream) {
    if (stream.fd >= 0) {
      close(stream.fd);
      stream.fd = -1;
    }
  }

  // The child leads a process group of its own, so that a deadline can end
  // a program together with its helpers (a browser starts several).
  [[noreturn]] static void exec_child(const Command& command, const int (&pipes)[3][2]) {
    setpgid(0, 0);
    const auto target = [](const std::string& file) {
      return open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    };
    const int in = command.input ? pipes[0][0] : open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = command.out_file.empty() ? pipes[1][1] : target(command.out_file);
    const int err = command.error_on_output    ? out
                    : command.err_file.empty() ? pipes[2][1]
                                               : target(command.err_file);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
      _exit(126);
    }
    if (!command.dir.empty() && chdir(command.dir.c_str()) != 0) {
      _exit(126);
    }
    signal(SIGPIPE, SIG_DFL);  // ignored by the runner for itself alone
    if (command.prepare && !command.prepare()) {
      _exit(126);
    }
    std::vector<std::string> words = command.words;
    std::vector<std::string> env = command.env;
    std::vector<char*> argv = word_pointers(words);
    std::vector<char*> envp = word_pointers(env);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }

  void start(const Command& command) {
    // A program that has gone must fail the test, not end it.
    signal(SIGPIPE, SIG_IGN);
    int pipes[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
    const bool wanted[3] = {command.input, command.out_file.empty(),
                            command.err_file.empty() && !command.error_on_output};
    for (int stream = 0; stream < 3; ++stream) {
      if (wanted[stream] && pipe2(pipes[stream], O_CLOEXEC) != 0) {
        return;
      }
    }
    pid_ = fork();
    if (pid_ == 0) {
      exec_child(command, pipes);
    }
    if (pid_ > 0) {
      setpgid(pid_, pid_);  // as the child does, whichever runs first
    }
    // The child's ends, and all of them when there is no child.
    for (int stream = 0; stream < 3; ++stream) {
      for (int end = 0; end < 2; ++end) {
        const bool kept = pid_ > 0 && end == (stream == 0 ? 1 : 0);
        if (pipes[stream][end] >= 0 && !kept) {
          close(pipes[stream][end]);
        }
      }
    }
    if (pid_ > 0) {
      in_ = pipes[0][1];
      out_.fd = pipes[1][0];
      err_.fd = pipes[2][0];
      if (in_ >= 0) {
        fcntl(in_, F_SETFL, O_NONBLOCK);
      }
    }
  }

  // One wait for the pipes: reads what came, writes what it can of
  // `pending`; false at the deadline, or when the input is refused.
  bool pump(Clock::time_point deadline, std::string_view* pending) {
    const bool writing = pending != nullptr && in_ >= 0;
    pollfd fds[3] = {{writing ? in_ : -1, POLLOUT, 0}, {out_.fd, POLLIN, 0}, {err_.fd, POLLIN, 0}};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      return false;
    }
    const int ready = poll(fds, 3, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) {
      return false;
    }
    for (Stream* stream : {&out_, &err_}) {
      const pollfd& fd = fds[stream == &out_ ? 1 : 2];
      if (stream->fd >= 0 && fd.revents != 0) {
        char buffer[65536];
        const ssize_t got = read(stream->fd, buffer, sizeof buffer);
        if (got > 0) {
          stream->text.append(buffer, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
          close_stream(*stream);
        }
      }
    }
    if (writing && (fds[0].revents & POLLOUT) != 0) {
      const ssize_t written = write(in_, pending->data(), pending->size());
      if (written < 0 && errno != EINTR && errno != EAGAIN) {
        return false;
      }
      pending->remove_prefix(written > 0 ? static_cast<size_t>(written) : 0);
    } else if (writing && (fds[0].revents & (POLLERR | POLLHUP)) != 0) {
      return false;
    }
    return true;
  }

  pid_t pid_ = -1;
  int in_ = -1;
  Stream out_;
  Stream err_;
  std::optional<int> status_;
};

struct Outcome {
  std::string out;
  std::string err;
  int code = -1;  // kKilledBy + the signal number when it was killed
  bool timed_out = false;
};

// Runs the program to its end, reading its output and error; code -1 with
// nothing read when it could not be started. With command.input, `input`
// is handed to it whole and its standard input then closed.
inline Outcome run_program(const Command& command, std::string_view input = {}) {
  Outcome outcome;
  ChildProcess child(command);
  if (!child.started()) {
    return outcome;
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(command.seconds);
  if (command.input) {
    // One that stops reading early still gives its outcome.
    static_cast<void>(child.write_all(input, deadline - Clock::now()));
    child.close_input();
  }
  outcome.timed_out = !child.read_to_end(deadline);
  const std::optional<int> code =
      child.wait_exit(outcome.timed_out ? Clock::duration::zero() : deadline - Clock::now());
  outcome.timed_out = outcome.timed_out || !code.has_value();
  outcome.code = code.value_or(kKilledBy + SIGKILL);
  outcome.out = std::move(child.out());
  outcome.err = child.err();
  return outcome;
}

}  // namespace vodiv
