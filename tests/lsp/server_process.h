#pragma once

// A program talked to in framed messages, on the tests' one runner: every
// wait has a deadline, and the program is killed when the test lets go of
// it, so no test can hang.
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace vodiv::testing {

using nlohmann::json;
using vodiv::Clock;

inline std::string frame(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class ServerProcess {
 public:
  // `environment` replaces the test's own; the program's standard error
  // goes to the file `error_file`.
  ServerProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                const std::string& error_file)
      : child_(Command{.words = argv, .env = environment, .input = true, .err_file = error_file}) {}

  bool started() const { return child_.started(); }
  pid_t pid() const { return child_.pid(); }
  bool write_all(const std::string& bytes, std::chrono::milliseconds timeout) {
    return child_.write_all(bytes, timeout);
  }
  void close_input() { child_.close_input(); }
  // The exit status, or none when it did not end in time (it is then
  // killed); kKilledBy + the signal number for one ended by a signal.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout) {
    return child_.wait_exit(timeout);
  }
  long resident_kilobytes() const { return child_.resident_kilobytes(); }

  // The next framed message's body, or none when none came in time.
  std::optional<std::string> read_message(std::chrono::milliseconds timeout) {
    std::optional<std::string> body;
    child_.read_until(Clock::now() + timeout, [&] {
      body = take_message();
      return body.has_value();
    });
    return body;
  }

  // Everything the program writes until it closes its output, unframed.
  std::string read_to_end(std::chrono::milliseconds timeout) {
    child_.read_to_end(Clock::now() + timeout);
    return child_.out();
  }

 private:
  std::optional<std::string> take_message() {
    std::string& received = child_.out();
    const size_t header_end = received.find("\r\n\r\n");
    if (header_end == std::string::npos) {
      return std::nullopt;
    }
    const std::string header = received.substr(0, header_end);
    const size_t length_at = header.find("Content-Length: ");
    if (length_at == std::string::npos) {
      return std::nullopt;
    }
    const size_t length = std::stoul(header.substr(length_at + 16));
    if (received.size() < header_end + 4 + length) {
      return std::nullopt;
    }
    std::string body = received.substr(header_end + 4, length);
    received.erase(0, header_end + 4 + length);
    return body;
  }

  ChildProcess child_;
};

}  // namespace vodiv::testing
