#pragma once

// Runs a program with pipes on its standard streams, so that a test can
// talk to it in framed messages. Every wait has a deadline, and the program
// is killed when the test lets go of it, so no test can hang.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace vodiv::testing {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

inline std::string frame(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class ChildProcess {
 public:
  // `environment` replaces the test's own; the program's standard error
  // goes to the file `error_file`.
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::string& error_file) {
    // A child that has gone must fail the test, not end it.
    signal(SIGPIPE, SIG_IGN);
    int in_pipe[2];
    int out_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) {
      return;
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) {
      args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& setting : environment) {
      env.push_back(const_cast<char*>(setting.c_str()));
    }
    env.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      const int err = open(error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(in_pipe[0], STDIN_FILENO);
      dup2(out_pipe[1], STDOUT_FILENO);
      if (err >= 0) {
        dup2(err, STDERR_FILENO);
      }
      close(in_pipe[0]);
      close(in_pipe[1]);
      close(out_pipe[0]);
      close(out_pipe[1]);
      execve(args[0], args.data(), env.data());
      _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    to_child_ = in_pipe[1];
    from_child_ = out_pipe[0];
    fcntl(from_child_, F_SETFL, O_NONBLOCK);
  }

  ~ChildProcess() {
    close_input();
    if (from_child_ >= 0) {
      close(from_child_);
    }
    if (pid_ > 0 && !status_.has_value()) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0 && to_child_ >= 0; }
  pid_t pid() const { return pid_; }

  // Writes everything, reading what the child says meanwhile so that
  // neither side can block the other.
  bool write_all(const std::string& bytes, std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    size_t done = 0;
    while (done < bytes.size()) {
      pollfd fds[2] = {{to_child_, POLLOUT, 0}, {from_child_, POLLIN, 0}};
      if (!wait_for(fds, 2, deadline)) {
        return false;
      }
      if ((fds[1].revents & (POLLIN | POLLHUP)) != 0) {
        drain();
      }
      if ((fds[0].revents & POLLOUT) != 0) {
        const ssize_t written = write(to_child_, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno != EINTR && errno != EAGAIN) {
          return false;
        }
        done += written > 0 ? static_cast<size_t>(written) : 0;
      } else if ((fds[0].revents & (POLLERR | POLLHUP)) != 0) {
        return false;
      }
    }
    return true;
  }

  // The next framed message's body, or none when none came in time.
  std::optional<std::string> read_message(std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
      const std::optional<std::string> body = take_message();
      if (body.has_value()) {
        return body;
      }
      if (eof_) {
        return std::nullopt;
      }
      pollfd fds[1] = {{from_child_, POLLIN, 0}};
      if (!wait_for(fds, 1, deadline)) {
        return std::nullopt;
      }
      drain();
    }
  }

  // Everything the child writes until it closes its output, unframed.
  std::string read_to_end(std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (!eof_) {
      pollfd fds[1] = {{from_child_, POLLIN, 0}};
      if (!wait_for(fds, 1, deadline)) {
        break;
      }
      drain();
    }
    return received_;
  }

  void close_input() {
    if (to_child_ >= 0) {
      close(to_child_);
      to_child_ = -1;
    }
  }

  // The exit status, or none when the child did not end in time (it is
  // then killed). 1000 + the signal number for a child ended by a signal.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (!status_.has_value()) {
      int status = 0;
      const pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        break;
      }
      if (Clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        status_ = -1;
        return std::nullopt;
      }
      drain();
      usleep(2000);
    }
    return status_;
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
  bool wait_for(pollfd* fds, nfds_t count, Clock::time_point deadline) {
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) {
        return false;
      }
      const int ready = poll(fds, count, static_cast<int>(left.count()));
      if (ready > 0) {
        return true;
      }
      if (ready < 0 && errno != EINTR) {
        return false;
      }
    }
  }

  void drain() {
    char chunk[65536];
    for (;;) {
      const ssize_t count = read(from_child_, chunk, sizeof chunk);
      if (count > 0) {
        received_.append(chunk, static_cast<size_t>(count));
        continue;
      }
      if (count == 0) {
        eof_ = true;
      }
      return;
    }
  }

  std::optional<std::string> take_message() {
    const size_t header_end = received_.find("\r\n\r\n");
    if (header_end == std::string::npos) {
      return std::nullopt;
    }
    const std::string header = received_.substr(0, header_end);
    const size_t length_at = header.find("Content-Length: ");
    if (length_at == std::string::npos) {
      return std::nullopt;
    }
    const size_t length = std::stoul(header.substr(length_at + 16));
    if (received_.size() < header_end + 4 + length) {
      return std::nullopt;
    }
    std::string body = received_.substr(header_end + 4, length);
    received_.erase(0, header_end + 4 + length);
    return body;
  }

  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  std::string received_;
  bool eof_ = false;
  std::optional<int> status_;
};

}  // namespace vodiv::testing
