#pragma once

// A conversation with the real vodiv-lsp, in JSON: requests wait for their
// own response, and notifications that come meanwhile are kept in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server_process.h"
#include "support/work_files.h"

namespace vodiv::testing {

// How long one message or one exit may take: the server answers in
// milliseconds, so only a hung one comes near this.
constexpr std::chrono::seconds kWait{60};

class LspSession {
 public:
  // `launcher` comes before the server on the command line: a shell that
  // redirects its output, or a program that limits it.
  explicit LspSession(std::vector<std::string> environment = {"LC_ALL=C"},
                      std::vector<std::string> arguments = {},
                      std::vector<std::string> launcher = {}) {
    dir_ = make_scratch_directory("vodiv-lsp-test");
    EXPECT_FALSE(dir_.empty()) << "no temporary directory for the server's standard error";
    std::vector<std::string> argv = launcher;
    argv.push_back(VODIV_LSP_BINARY);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    child_ = std::make_unique<ServerProcess>(argv, environment, error_path().string());
  }
  ~LspSession() {
    child_.reset();
    remove_scratch_directory(dir_);
  }

  ServerProcess& child() { return *child_; }
  std::filesystem::path error_path() const { return dir_ / "stderr.txt"; }
  std::string error_text() const { return read_file(error_path()); }

  void send_raw(const std::string& bytes) {
    EXPECT_TRUE(child_->write_all(bytes, kWait)) << "waited a minute for the server to take input";
  }
  void send(const json& message) { send_raw(frame(message.dump())); }

  void notify(const std::string& method, const json& params) {
    send(json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
  }

  // The response to a new request; null when none came.
  json request(const std::string& method, const json& params = json::object()) {
    const int id = next_id_++;
    send(json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
    return response(id);
  }

  // The response with this id, keeping the notifications that come first.
  json response(const json& id) {
    for (;;) {
      const json message = read_from_child();
      if (message.is_null()) {
        ADD_FAILURE() << "waited a minute in vain for the response to request " << id;
        return nullptr;
      }
      if (message.contains("id") && !message.contains("method") && message["id"] == id) {
        return message;
      }
      held_.push_back(message);
    }
  }

  // The next message of all, held ones first; null when none came in time.
  json next_message() {
    if (!held_.empty()) {
      json message = held_.front();
      held_.pop_front();
      return message;
    }
    return read_from_child();
  }

  // The params of the next notification of this method.
  json notification(const std::string& method) {
    for (auto it = held_.begin(); it != held_.end(); ++it) {
      if (it->value("method", "") == method) {
        json params = (*it)["params"];
        held_.erase(it);
        return params;
      }
    }
    for (;;) {
      const std::optional<std::string> body = child_->read_message(kWait);
      if (!body.has_value()) {
        ADD_FAILURE() << "waited a minute in vain for a " << method << " notification";
        return nullptr;
      }
      json message = json::parse(*body);
      if (message.value("method", "") == method) {
        return message["params"];
      }
      held_.push_back(message);
    }
  }

  json initialize(const json& extra = json::object()) {
    json params{{"processId", nullptr}, {"rootUri", nullptr}, {"capabilities", json::object()}};
    params.update(extra);
    const json reply = request("initialize", params);
    notify("initialized", json::object());
    return reply;
  }

  void open(const std::string& uri, const std::string& text, int version = 1) {
    notify("textDocument/didOpen",
           json{{"textDocument",
                 {{"uri", uri}, {"languageId", "vodiv"}, {"version", version}, {"text", text}}}});
  }

  void change(const std::string& uri, const std::string& text, int version) {
    notify("textDocument/didChange", json{{"textDocument", {{"uri", uri}, {"version", version}}},
                                          {"contentChanges", json::array({json{{"text", text}}})}});
  }

  // Ends the conversation as a client does, and gives the exit status.
  std::optional<int> shut_down() {
    const json reply = request("shutdown");
    EXPECT_TRUE(reply.contains("result") && reply["result"].is_null()) << reply.dump();
    notify("exit", json::object());
    return child_->wait_exit(kWait);
  }

 private:
  json read_from_child() {
    const std::optional<std::string> body = child_->read_message(kWait);
    if (!body.has_value()) {
      return nullptr;
    }
    return json::parse(*body);
  }

  std::filesystem::path dir_;
  std::unique_ptr<ServerProcess> child_;
  std::deque<json> held_;
  int next_id_ = 1;
};

inline json position(int line, int character) {
  return json{{"line", line}, {"character", character}};
}

inline json range(int start_line, int start_character, int end_line, int end_character) {
  return json{{"start", position(start_line, start_character)},
              {"end", position(end_line, end_character)}};
}

inline json document(const std::string& uri) {
  return json{{"uri", uri}};
}

inline json hover_at(LspSession& lsp, const std::string& uri, int line, int character) {
  return lsp.request("textDocument/hover", json{{"textDocument", document(uri)},
                                                {"position", position(line, character)}});
}

// A client's edits applied to an ASCII text, all on distinct places.
inline std::string apply_edits(std::string text, std::vector<json> edits) {
  std::sort(edits.begin(), edits.end(),
            [](const json& a, const json& b) { return a["range"]["start"] > b["range"]["start"]; });
  for (const json& edit : edits) {
    const auto offset = [&](const json& at) {
      size_t pos = 0;
      for (int line = 0; line < at["line"].get<int>(); ++line) {
        pos = text.find('\n', pos) + 1;
      }
      return pos + at["character"].get<size_t>();
    };
    const size_t start = offset(edit["range"]["start"]);
    text.replace(start, offset(edit["range"]["end"]) - start, edit["newText"].get<std::string>());
  }
  return text;
}

#ifdef VODIV_BINARY
// What the real vodiv -S made of a song, in a directory of its own.
struct Conversion {
  std::optional<int> status;  // none when it could not be run or did not end
  std::string errors;
  std::string intermediate;
};

inline Conversion convert_with_vodiv(const std::string& song) {
  Conversion conversion;
  const std::filesystem::path dir = make_scratch_directory("vodiv-lsp-convert");
  if (dir.empty()) {
    ADD_FAILURE() << "no temporary directory for vodiv -S";
    return conversion;
  }
  write_file(dir / "SONG.MML", song);
  const Outcome run = run_program(
      Command{.words = {VODIV_BINARY, "-S", "SONG.MML"}, .env = {"LC_ALL=C"}, .dir = dir});
  EXPECT_FALSE(run.timed_out) << "waited a minute in vain for vodiv -S to end";
  if (run.code >= 0 && !run.timed_out) {
    conversion.status = run.code;
  }
  conversion.errors = run.err;
  conversion.intermediate = read_file(dir / "SONG.MVI");
  remove_scratch_directory(dir);
  return conversion;
}
#endif

}  // namespace vodiv::testing
