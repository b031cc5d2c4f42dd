// Types into vodiv-lsp and times what it gives back. Each way opens the
// song first; the exit status is 1 when the server does not answer as it
// must (a publish of an older version after a newer one, none for the last
// change, or no answer to a request).
//
//   typing_latency SERVER SONG_UTF8 [BURSTS [CHANGES]]
//     bursts of whole-text changes written back to back, each timed from
//     its last change written to that change's diagnostics read: one line
//     per burst, the publishes it gave, and the median;
//   typing_latency SERVER SONG_UTF8 edits COUNT
//     COUNT edits of one character, each sent as a range once the last one
//     is published: each publish's delay, and the server's peak resident
//     memory against the document;
//   typing_latency SERVER SONG_UTF8 cancel
//     a semanticTokens/full, cancelled once the server has begun on it,
//     then a hover: the delay of each answer from the cancel.

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

// A conversation with the server over two pipes; every wait is bounded.
struct Server {
  pid_t pid = -1;
  int to = -1;
  int from = -1;
  std::string received;
};

constexpr std::chrono::seconds kGiveUp{120};

bool start(Server& server, const char* path) {
  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) {
    return false;
  }
  server.pid = fork();
  if (server.pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    execl(path, path, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  server.to = in[1];
  server.from = out[0];
  fcntl(server.to, F_SETFL, O_NONBLOCK);
  fcntl(server.from, F_SETFL, O_NONBLOCK);
  return server.pid > 0;
}

void drain(Server& server) {
  char chunk[65536];
  ssize_t count;
  while ((count = read(server.from, chunk, sizeof chunk)) > 0) {
    server.received.append(chunk, static_cast<size_t>(count));
  }
}

// Waits for the server to take bytes or give some, up to the deadline.
bool wait(Server& server, bool writing, Clock::time_point deadline) {
  pollfd fds[2] = {{server.from, POLLIN, 0}, {server.to, POLLOUT, 0}};
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) {
    return false;
  }
  const int ready = poll(fds, writing ? 2 : 1, static_cast<int>(left.count()));
  if (ready < 0 && errno != EINTR) {
    return false;
  }
  if ((fds[0].revents & (POLLIN | POLLHUP)) != 0) {
    drain(server);
  }
  return true;
}

// Writes the bytes whole, reading what the server says meanwhile.
bool send(Server& server, const std::string& bytes) {
  const Clock::time_point deadline = Clock::now() + kGiveUp;
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t written = write(server.to, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<size_t>(written);
    } else if ((written < 0 && errno != EAGAIN && errno != EINTR) ||
               !wait(server, true, deadline)) {
      return false;
    }
  }
  return true;
}

std::optional<json> take_message(Server& server) {
  const size_t end = server.received.find("\r\n\r\n");
  if (end == std::string::npos) {
    return std::nullopt;
  }
  const size_t length = std::stoul(server.received.substr(16, end - 16));  // "Content-Length: "
  if (server.received.size() < end + 4 + length) {
    return std::nullopt;
  }
  json message = json::parse(server.received.substr(end + 4, length));
  server.received.erase(0, end + 4 + length);
  return message;
}

// The next message, or none when the server said nothing in time.
std::optional<json> next_message(Server& server) {
  const Clock::time_point deadline = Clock::now() + kGiveUp;
  for (;;) {
    std::optional<json> message = take_message(server);
    if (message.has_value() || !wait(server, false, deadline)) {
      return message;
    }
  }
}

std::string frame(const json& body) {
  const std::string text = body.dump();
  return "Content-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text;
}

const char kUri[] = "file:///bench/typing.upi";

std::string change(const std::string& song, long long version) {
  // Each version differs from the one before, as typing makes it.
  const std::string text = song + "; version " + std::to_string(version) + "\n";
  return frame(json{{"jsonrpc", "2.0"},
                    {"method", "textDocument/didChange"},
                    {"params",
                     {{"textDocument", {{"uri", kUri}, {"version", version}}},
                      {"contentChanges", json::array({json{{"text", text}}})}}}});
}

struct Tally {
  long long published = 0;  // the newest version published so far
  int publishes = 0;
  bool out_of_order = false;
};

// Reads until the publish of `version`; false when it never comes.
bool await_publish(Server& server, long long version, Tally& tally) {
  for (;;) {
    const std::optional<json> message = next_message(server);
    if (!message.has_value()) {
      return false;
    }
    if (message->value("method", "") != "textDocument/publishDiagnostics") {
      continue;
    }
    const long long published = (*message)["params"].value("version", 0LL);
    tally.out_of_order = tally.out_of_order || published <= tally.published;
    tally.published = published;
    ++tally.publishes;
    if (published == version) {
      return true;
    }
  }
}

int fail(const char* what) {
  std::fprintf(stderr, "typing_latency: %s\n", what);
  return 1;
}

struct Settings {
  const char* server;
  std::string song;
  int bursts = 5;
  int changes = 20;
};

bool open_song(Server& server, const Settings& settings, Tally& tally) {
  if (!start(server, settings.server)) {
    return false;
  }
  return send(server, frame(json{{"jsonrpc", "2.0"},
                                 {"id", 1},
                                 {"method", "initialize"},
                                 {"params", {{"capabilities", json::object()}}}})) &&
         send(server,
              frame(json{
                  {"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", json::object()}})) &&
         send(server, frame(json{{"jsonrpc", "2.0"},
                                 {"method", "textDocument/didOpen"},
                                 {"params",
                                  {{"textDocument",
                                    {{"uri", kUri},
                                     {"languageId", "vodiv"},
                                     {"version", 1},
                                     {"text", settings.song}}}}}})) &&
         await_publish(server, 1, tally);
}

// Shuts the server down; false when it failed.
bool finish(Server& server) {
  send(server, frame(json{{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}}));
  send(server, frame(json{{"jsonrpc", "2.0"}, {"method", "exit"}}));
  close(server.to);
  int status = 0;
  waitpid(server.pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int run(const Settings& settings) {
  Server server;
  Tally tally;
  const bool opened = open_song(server, settings, tally);
  if (!opened) {
    return fail("the server did not publish the opened song");
  }
  std::vector<double> waits;
  long long version = 1;
  for (int burst = 1; burst <= settings.bursts; ++burst) {
    // Made beforehand, so that the changes go out back to back.
    std::vector<std::string> changes;
    for (int idx = 0; idx < settings.changes; ++idx) {
      changes.push_back(change(settings.song, ++version));
    }
    const int before = tally.publishes;
    for (const std::string& bytes : changes) {
      if (!send(server, bytes)) {
        return fail("the server took no more input");
      }
    }
    const Clock::time_point written = Clock::now();
    if (!await_publish(server, version, tally)) {
      return fail("the last change of a burst was never published");
    }
    const std::chrono::duration<double, std::milli> waited = Clock::now() - written;
    waits.push_back(waited.count());
    std::printf("  burst %d: %d changes, %d published, last change to its diagnostics %.1f ms\n",
                burst, settings.changes, tally.publishes - before, waited.count());
  }
  finish(server);
  if (tally.out_of_order) {
    return fail("a version was published after a newer one");
  }
  std::sort(waits.begin(), waits.end());
  std::printf("  median %.1f ms, most %.1f ms, on %ld cores\n", waits[waits.size() / 2],
              waits.back(), sysconf(_SC_NPROCESSORS_ONLN));
  return 0;
}

// The server's peak resident memory in bytes, as the kernel counts it.
long long peak_memory(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      return std::atoll(line.c_str() + 6) * 1024;
    }
  }
  return 0;
}

// The middle line of the song and its length in UTF-16 units.
std::pair<int, int> middle_line(const std::string& song) {
  const int lines = static_cast<int>(std::count(song.begin(), song.end(), '\n'));
  size_t start = 0;
  for (int line = 0; line < lines / 2; ++line) {
    start = song.find('\n', start) + 1;
  }
  const size_t end = song.find_first_of("\r\n", start);
  int units = 0;
  for (size_t at = start; at < end; ++at) {
    const auto byte = static_cast<unsigned char>(song[at]);
    units += (byte & 0xC0) == 0x80 ? 0 : byte >= 0xF0 ? 2 : 1;
  }
  return {lines / 2, units};
}

json at(int line, int character) {
  return json{{"line", line}, {"character", character}};
}

// One character typed at the end of the middle line, then taken back, and
// so on: each edit waits for the publish of the one before.
int run_edits(const Settings& settings, int count) {
  Server server;
  Tally tally;
  if (!open_song(server, settings, tally)) {
    return fail("the server did not publish the opened song");
  }
  const auto [line, end] = middle_line(settings.song);
  std::vector<double> delays;
  for (int edit = 0; edit < count; ++edit) {
    const bool typing = edit % 2 == 0;
    const json range = {{"start", at(line, end)}, {"end", at(line, typing ? end : end + 1)}};
    const Clock::time_point sent = Clock::now();
    if (!send(server,
              frame(json{
                  {"jsonrpc", "2.0"},
                  {"method", "textDocument/didChange"},
                  {"params",
                   {{"textDocument", {{"uri", kUri}, {"version", edit + 2}}},
                    {"contentChanges",
                     json::array({json{{"range", range}, {"text", typing ? "c" : ""}}})}}}})) ||
        !await_publish(server, edit + 2, tally)) {
      return fail("an edit was never published");
    }
    const std::chrono::duration<double, std::milli> waited = Clock::now() - sent;
    delays.push_back(waited.count());
  }
  const long long peak = peak_memory(server.pid);
  finish(server);
  std::sort(delays.begin(), delays.end());
  const double size = static_cast<double>(settings.song.size());
  std::printf("  %d one-character edits: publish delay median %.1f ms, most %.1f ms (goal 50)\n",
              count, delays[delays.size() / 2], delays.back());
  std::printf("  peak resident memory %lld bytes, %.2f times the document (goal 4)\n", peak,
              static_cast<double>(peak) / size);
  return tally.out_of_order ? fail("a version was published after a newer one") : 0;
}

// Reads until the answer to request `id`, giving its error code (0 for a
// result); none when it never comes.
std::optional<int> await_answer(Server& server, int id) {
  for (;;) {
    const std::optional<json> message = next_message(server);
    if (!message.has_value()) {
      return std::nullopt;
    }
    if (message->value("id", json()) == id) {
      return message->contains("error") ? (*message)["error"].value("code", 0) : 0;
    }
  }
}

int run_cancel(const Settings& settings) {
  Server server;
  Tally tally;
  if (!open_song(server, settings, tally)) {
    return fail("the server did not publish the opened song");
  }
  send(server, frame(json{{"jsonrpc", "2.0"},
                          {"id", 10},
                          {"method", "textDocument/semanticTokens/full"},
                          {"params", {{"textDocument", {{"uri", kUri}}}}}}));
  // Long enough for the server to have begun on it.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const Clock::time_point cancelled = Clock::now();
  send(server,
       frame(json{{"jsonrpc", "2.0"}, {"method", "$/cancelRequest"}, {"params", {{"id", 10}}}}) +
           frame(json{{"jsonrpc", "2.0"},
                      {"id", 11},
                      {"method", "textDocument/hover"},
                      {"params", {{"textDocument", {{"uri", kUri}}}, {"position", at(1, 4)}}}}));
  const std::optional<int> tokens = await_answer(server, 10);
  const std::chrono::duration<double, std::milli> tokens_after = Clock::now() - cancelled;
  const std::optional<int> hover = await_answer(server, 11);
  const std::chrono::duration<double, std::milli> hover_after = Clock::now() - cancelled;
  finish(server);
  if (!tokens.has_value() || !hover.has_value()) {
    return fail("a request was never answered");
  }
  std::printf("  cancelled semanticTokens/full answered %d after %.1f ms (goal -32800 within 50)\n",
              *tokens, tokens_after.count());
  std::printf("  the hover after it answered after %.1f ms of the cancel (goal 50)\n",
              hover_after.count());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: typing_latency SERVER SONG_UTF8 [BURSTS [CHANGES] | edits COUNT | "
                 "cancel]\n");
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::ifstream in(argv[2], std::ios::binary);
  std::ostringstream song;
  song << in.rdbuf();
  Settings settings{argv[1], song.str()};
  const std::string way = argc > 3 ? argv[3] : "";
  if (way == "edits") {
    return run_edits(settings, argc > 4 ? std::max(1, std::atoi(argv[4])) : 100);
  }
  if (way == "cancel") {
    return run_cancel(settings);
  }
  settings.bursts = argc > 3 ? std::max(1, std::atoi(argv[3])) : settings.bursts;
  settings.changes = argc > 4 ? std::max(1, std::atoi(argv[4])) : settings.changes;
  return run(settings);
}
