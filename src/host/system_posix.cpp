#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <string_view>

#include "host/console.h"
#include "host/system.h"

extern char** environ;

namespace vodiv {

namespace {

constexpr std::string_view kCompilerName = "zrk";
constexpr const char* kShell = "/bin/sh";
constexpr int kInterruptingSignals[] = {SIGINT, SIGTERM, SIGHUP};
// How the tool takes these signals while the compiler runs, as the system's
// own command runner does: Ctrl-C and Ctrl-\ are for the compiler alone. The
// end of a child is always kept for waitpid, even if the tool was started
// with SIGCHLD ignored, which would make the system discard its status.
struct WhileCompiling {
  int signal;
  bool ignored;  // else the default
};
constexpr WhileCompiling kWhileCompiling[] = {{SIGINT, true}, {SIGQUIT, true}, {SIGCHLD, false}};

// The first interrupting signal caught while an Interruptions object lives,
// else 0. A signal handler can tell the rest of the program something only
// through an object of static storage; this is the tool's one such object.
volatile std::sig_atomic_t caught_signal = 0;

void record_signal(int number) {
  if (caught_signal == 0) {
    caught_signal = number;
  }
}

bool interrupted() {
  return caught_signal != 0;
}

void clear_non_blocking(int descriptor) {
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags != -1 && (flags & O_NONBLOCK) != 0) {
    fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  }
}

FileIdentity identity_of(const struct stat& info) {
  return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

// Hands every byte to the descriptor, going on after a signal that was only
// recorded elsewhere and after a short write; false when the system refuses.
bool write_all(int descriptor, std::string_view bytes, bool stop_when_interrupted) {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    if (stop_when_interrupted && interrupted()) {
      return false;
    }
    const ssize_t written = ::write(descriptor, data, left);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    if (written == 0) {
      return false;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

// A file read as it is, with no buffer of its own in between: the text
// reader already reads in large blocks.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(int descriptor) : descriptor_(descriptor) {}
  ~FileSource() override { close(descriptor_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  ReadResult read(char* data, size_t size) override {
    for (;;) {
      if (interrupted()) {
        return {0, true};
      }
      const ssize_t got = ::read(descriptor_, data, size);
      if (got >= 0) {
        return {static_cast<size_t>(got), false};
      }
      if (errno != EINTR) {
        return {0, true};
      }
    }
  }

 private:
  int descriptor_;
};

// A file written in the blocks it is given; finish() closes it.
class FileSink final : public ByteSink {
 public:
  explicit FileSink(int descriptor) : descriptor_(descriptor) {}
  ~FileSink() override {
    if (descriptor_ >= 0) {
      close(descriptor_);
    }
  }
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  bool write(std::string_view bytes) override { return write_all(descriptor_, bytes, true); }

  bool finish() override {
    // Linux and the BSDs let go of the descriptor even when close fails, so
    // it is never retried.
    const bool closed = close(descriptor_) == 0;
    descriptor_ = -1;
    return closed;
  }

 private:
  int descriptor_;
};

// Each directory of PATH with the compiler's name after it. An empty entry
// does not stand for the current directory, so a zrk lying in the song's
// folder is never run by chance.
std::vector<std::string> compiler_candidates() {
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
                                const struct sigaction* previous, int report) {
  for (size_t i = 0; i < std::size(kWhileCompiling); ++i) {
    sigaction(kWhileCompiling[i].signal, &previous[i], nullptr);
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

}  // namespace

bool slash_starts_paths() {
  return true;
}

Charset console_charset() {
  // Only the character type is taken from the environment; nothing else
  // about the output may depend on the locale.
  if (std::setlocale(LC_CTYPE, "") == nullptr) {
    return Charset::SHIFT_JIS;
  }
  std::string_view codeset = nl_langinfo(CODESET);
  return codeset == "UTF-8" || codeset == "utf-8" || codeset == "UTF8" || codeset == "utf8"
             ? Charset::UTF8
             : Charset::SHIFT_JIS;
}

std::string shift_jis_to_utf8(std::string_view text) {
  iconv_t converter = iconv_open("UTF-8", "CP932");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    return std::string(text);
  }
  std::string input(text);
  std::string output(text.size() * 3 + 4, '\0');
  char* in = input.data();
  size_t in_left = input.size();
  char* out = output.data();
  size_t out_left = output.size();
  const size_t converted = iconv(converter, &in, &in_left, &out, &out_left);
  iconv_close(converter);
  if (converted == static_cast<size_t>(-1)) {
    return std::string(text);
  }
  output.resize(output.size() - out_left);
  return output;
}

std::string shift_jis_to_utf8_replacing(std::string_view text) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string output;
  output.reserve(text.size());
  iconv_t converter = iconv_open("UTF-8", "CP932");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    // Without a converter only ASCII can be shown as it is.
    for (char c : text) {
      if (static_cast<unsigned char>(c) < 0x80) {
        output += c;
      } else {
        output += kReplacement;
      }
    }
    return output;
  }
  std::string input(text);
  char* in = input.data();
  size_t in_left = input.size();
  char buffer[512];
  while (in_left > 0) {
    char* out = buffer;
    size_t out_left = sizeof buffer;
    const size_t converted = iconv(converter, &in, &in_left, &out, &out_left);
    output.append(buffer, static_cast<size_t>(out - buffer));
    if (converted == static_cast<size_t>(-1) && errno != E2BIG) {
      // The byte at `in` begins no character (or an unfinished one at the
      // end): it alone is replaced, and the next byte is tried afresh.
      output += kReplacement;
      ++in;
      --in_left;
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(converter);
  return output;
}

void open_missing_standard_streams() {
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) {
      continue;
    }
    // The lowest free number, which is this one: those below are open by now.
    const int null_device = open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null_device >= 0 && null_device != descriptor) {
      dup2(null_device, descriptor);
      close(null_device);
    }
  }
}

SourceFile open_source_file(const std::string& path) {
  // Not even opened unless it is a regular file: opening a device may do
  // something. The open file is looked at again, since the name may lead
  // elsewhere by then; without waiting, so a pipe cannot hold the tool up.
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return {};
  }
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    return {};
  }
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(descriptor);
    return {};
  }
  clear_non_blocking(descriptor);
  return {std::make_unique<FileSource>(descriptor), identity_of(info),
          static_cast<uint64_t>(info.st_size)};
}

OutputFile create_output_file(const std::string& path, const FileIdentity& source) {
  // Not emptied on opening: what the name leads to is known only once it is
  // open, and another process may change the name at any moment.
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    return {};
  }
  OutputFile output;
  struct stat info;
  if (fstat(descriptor, &info) != 0) {
    output.status = OutputStatus::NOT_OPENED;
  } else if (S_ISREG(info.st_mode)) {
    const FileIdentity identity = identity_of(info);
    if (identity.volume == source.volume && identity.index == source.index) {
      output.status = OutputStatus::SAME_FILE;
    } else if (ftruncate(descriptor, 0) == 0) {
      output.status = OutputStatus::OPENED;
      output.regular_file = true;
    }
  } else if (S_ISCHR(info.st_mode)) {
    output.status = OutputStatus::OPENED;
  }
  if (output.status != OutputStatus::OPENED) {
    close(descriptor);
    return output;
  }
  clear_non_blocking(descriptor);
  output.bytes = std::make_unique<FileSink>(descriptor);
  return output;
}

bool ConsoleSink::write(std::string_view bytes) {
  if (interrupted()) {
    return true;
  }
  const int descriptor = stream_ == STANDARD_OUTPUT ? STDOUT_FILENO : STDERR_FILENO;
  return write_all(descriptor, bytes, false);
}

bool is_same_existing_file(const std::string& first, const std::string& second) {
  struct stat a;
  struct stat b;
  return stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

struct Interruptions::Previous {
  struct sigaction actions[std::size(kInterruptingSignals)];
  bool replaced[std::size(kInterruptingSignals)] = {};
};

Interruptions::Interruptions() : previous_(std::make_unique<Previous>()) {
  caught_signal = 0;
  struct sigaction action = {};
  action.sa_handler = record_signal;
  sigfillset(&action.sa_mask);
  // No SA_RESTART: a write that waits on a slow device ends at the signal.
  action.sa_flags = 0;
  for (size_t i = 0; i < std::size(kInterruptingSignals); ++i) {
    struct sigaction& previous = previous_->actions[i];
    if (sigaction(kInterruptingSignals[i], nullptr, &previous) != 0 ||
        previous.sa_handler == SIG_IGN) {
      continue;
    }
    previous_->replaced[i] = sigaction(kInterruptingSignals[i], &action, nullptr) == 0;
  }
}

Interruptions::~Interruptions() {
  for (size_t i = 0; i < std::size(kInterruptingSignals); ++i) {
    if (previous_->replaced[i]) {
      sigaction(kInterruptingSignals[i], &previous_->actions[i], nullptr);
    }
  }
  caught_signal = 0;
}

int Interruptions::caught() const {
  return caught_signal;
}

void end_by_signal(int signal) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);
}

int run_compiler(const std::string& output_name, const std::string& second_name,
                 const std::vector<std::string>& compiler_options) {
  const std::vector<std::string> candidates = compiler_candidates();
  if (candidates.empty()) {
    return -1;
  }
  std::string shell(kShell);
  std::string name(kCompilerName);
  std::vector<char*> shell_argv;
  shell_argv.push_back(shell.data());
  shell_argv.push_back(name.data());
  shell_argv.push_back(const_cast<char*>(output_name.c_str()));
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
  // The compiler gets the dispositions back that the tool started with.
  struct sigaction previous[std::size(kWhileCompiling)];
  for (size_t i = 0; i < std::size(kWhileCompiling); ++i) {
    struct sigaction action = {};
    action.sa_handler = kWhileCompiling[i].ignored ? SIG_IGN : SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(kWhileCompiling[i].signal, &action, &previous[i]);
  }
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    exec_compiler(candidates, shell_argv.data(), previous, report[1]);
  }
  close(report[1]);
  int start_error = 0;
  bool started = child > 0;
  if (started) {
    ssize_t got = 0;
    while ((got = ::read(report[0], &start_error, sizeof start_error)) < 0 && errno == EINTR) {
    }
    started = got == 0;
  }
  close(report[0]);
  int status = 0;
  bool waited = child > 0;
  while (waited && waitpid(child, &status, 0) < 0) {
    waited = errno == EINTR;
  }
  for (size_t i = 0; i < std::size(kWhileCompiling); ++i) {
    sigaction(kWhileCompiling[i].signal, &previous[i], nullptr);
  }
  if (!started || !waited) {
    return -1;
  }
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status);
  }
  if (WIFSIGNALED(status)) {
    return 128 + WTERMSIG(status);
  }
  return -1;
}

}  // namespace vodiv
