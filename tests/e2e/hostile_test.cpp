// Runs the real vodiv binary where the surroundings work against it: closed
// standard streams, pipes and devices in place of files, another process
// changing a name meanwhile, signals, and broken compilers on PATH. Each
// test waits for something it names (a run's end, a file, a flag), never for
// a length of time; every wait still has a deadline, five minutes, far beyond
// what a run takes on a slow and busy machine, and a run still going then is
// killed and the test fails, saying what it waited for.
//
// VODIV_E2E_BINARY overrides the binary under test, VODIV_E2E_FAKE_DIR the
// directory of the fake compiler. All of this holds for POSIX systems run
// directly, so the suite is skipped under VODIV_E2E_RUNNER.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/run_program.h"
#include "support/sanitizer.h"
#include "support/tool_texts.h"
#include "support/work_files.h"

namespace {

using namespace vodiv;  // the shared test helpers of work_files.h

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using tool_text::k103;
using tool_text::k104;

// How long any wait may last: a run takes milliseconds, so only a hung one
// comes near this, or one starved on a busy machine of two cores.
constexpr Clock::duration kDeadline = 300s;

const std::string kSource = "'A l3\n'A {ce}4\n";  // a warning on line 1
const std::string kIntermediate = "'A l3\r\n'A c4_e1,1,7\r\n";
const std::string kPlainSource = "'A c\n";
const std::string kPlainIntermediate = "'A c\r\n";
// What an earlier run left, which a failed run must leave as it was.
const std::string kPrevious = "'A previous\r\n";

std::string environment_or(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return (value != nullptr && *value != '\0') ? std::string(value) : fallback;
}

std::string fake_dir() {
  return environment_or("VODIV_E2E_FAKE_DIR", FAKE_ZRK_DIR);
}

struct Launch {
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> env = {};  // e.g. FAKE_ZRK_WAIT
  std::optional<std::string> path = std::nullopt;             // the fake compiler's alone if unset
  std::vector<int> closed = {};                               // standard descriptors to close
  std::vector<int> ignored = {};  // signals ignored from the start, as for a background job
  // Runs at the lowest priority, so that a test watching it for a moment
  // to act is never the one starved when the machine is busy.
  bool lowest_priority = false;
  std::string tag = "";  // names its out and err files, for runs side by side
  std::optional<rlim_t> file_size_limit = std::nullopt;  // writes past it fail, or raise SIGXFSZ
  std::optional<rlim_t> memory_limit = std::nullopt;     // of address space, as prlimit --as
  bool error_pipe_unread = false;         // standard error is a pipe that no one reads
  int processors = 0;                     // runs on the first this many it may use; 0 all
  std::vector<std::string> wrapper = {};  // a command that runs vodiv (strace, say)
  std::string output_device = "";         // standard output goes there (/dev/full, say)
};

struct Outcome {
  std::optional<int> code;  // none when it did not end by the deadline
  std::string out;
  std::string err;
};

void PrintTo(const Outcome& outcome, std::ostream* os) {
  *os << (outcome.code ? "code " + std::to_string(*outcome.code) : "still running");
}

template <typename Row>
std::string row_name(const ::testing::TestParamInfo<Row>& info) {
  return info.param.name;
}

// Failure messages name the row instead of dumping its bytes.
template <typename Row>
requires requires(const Row& row) {
  row.name;
}
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

class Hostile : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!environment_or("VODIV_E2E_RUNNER", "").empty()) {
      GTEST_SKIP() << "holds for the POSIX build run directly only";
    }
    root_ = make_scratch_directory("vodiv-hostile");
    ASSERT_FALSE(root_.empty());
    work_ = root_ / "work";
    fs::create_directory(work_);
  }

  void TearDown() override {
    running_.clear();  // killed, each with its group
    remove_scratch_directory(root_);
  }

  const fs::path& root() const { return root_; }
  const fs::path& work() const { return work_; }
  Files files() const { return list_files(work_); }
  std::vector<std::string> file_names() const {
    std::vector<std::string> names;
    for (const auto& [name, content] : list_files(work_)) {
      names.push_back(name);
    }
    return names;
  }
  std::string zrk_log() const { return read_file(root_ / "zrk.log"); }
  std::string zrk_copy() const { return read_file(root_ / "zrk.copy"); }

  // Starts vodiv in the work directory as the leader of a process group of
  // its own, as a shell starts a job; its output goes to files.
  pid_t start(const Launch& launch) {
    std::vector<std::string> command = launch.wrapper;
    command.push_back(environment_or("VODIV_E2E_BINARY", VODIV_BINARY));
    command.insert(command.end(), launch.args.begin(), launch.args.end());
    std::vector<std::string> env = environment_without({"PATH=", "LC_", "LANG", "FAKE_ZRK_"});
    env.push_back("LC_ALL=C");
    env.push_back("PATH=" + launch.path.value_or(fake_dir()));
    env.push_back("FAKE_ZRK_LOG=" + (root_ / "zrk.log").string());
    env.push_back("FAKE_ZRK_COPY=" + (root_ / "zrk.copy").string());
    // A setting of the test replaces the harness's own (LC_ALL, say).
    for (const auto& [name, value] : launch.env) {
      const std::string prefix = name + "=";
      std::erase_if(env, [&prefix](const std::string& entry) { return entry.starts_with(prefix); });
      env.push_back(prefix + value);
    }
    // The reader goes before the fork: closed only after it, a busy machine
    // could let the child write while this process still held it.
    int unread[2] = {-1, -1};
    if (launch.error_pipe_unread) {
      if (pipe2(unread, O_CLOEXEC) != 0) {
        return -1;
      }
      close(unread[0]);
    }
    auto child = std::make_unique<ChildProcess>(
        Command{.words = command,
                .env = env,
                .dir = work_,
                .prepare = [&launch, unread] { return prepare_child(launch, unread[1]); },
                .out_file = (root_ / ("out" + launch.tag)).string(),
                .err_file = (root_ / ("err" + launch.tag)).string()});
    if (unread[1] >= 0) {
      close(unread[1]);
    }
    if (!child->started()) {
      return -1;
    }
    const pid_t pid = child->pid();
    tags_[pid] = launch.tag;
    running_[pid] = std::move(child);
    return pid;
  }

  // Waits for the started run; one still going at the deadline is killed
  // with its whole group, has no code, and fails the test.
  Outcome finish(pid_t child) {
    Outcome outcome;
    outcome.code = running_.at(child)->wait_exit(kDeadline);
    if (!outcome.code) {
      ADD_FAILURE() << "waited five minutes for vodiv to end; killed it";
    }
    running_.erase(child);
    outcome.out = read_file(root_ / ("out" + tags_[child]));
    outcome.err = read_file(root_ / ("err" + tags_[child]));
    return outcome;
  }

  Outcome run(const Launch& launch) {
    const pid_t child = start(launch);
    EXPECT_GT(child, 0) << "fork failed";
    return child > 0 ? finish(child) : Outcome{};
  }

  // Waits until the check holds, while the run goes on; false at the
  // deadline or when the run has ended.
  template <typename Check>
  bool await_while_running(pid_t child, Check check) {
    const Clock::time_point deadline = Clock::now() + kDeadline;
    while (!check()) {
      if (const std::optional<int> code = running_.at(child)->exit_status()) {
        early_code_ = code;
        return false;
      }
      if (Clock::now() > deadline) {
        return false;
      }
      std::this_thread::sleep_for(100us);
    }
    return true;
  }

  // What an await that gave up waited for, and why it gave up.
  std::string gave_up(const std::string& awaited) const {
    return "waited for " + awaited +
           (early_code_ ? "; vodiv ended first, code " + std::to_string(*early_code_)
                        : "; vodiv was still running after five minutes");
  }

  // The intermediate file a run of the song alone leaves, also kept as
  // "expected" for the compilers to compare with.
  std::string converted_alone(const std::string& source) {
    write_file(work_ / "song.upi", source);
    const Outcome r = run({.args = {"-S", "song.upi"}});
    EXPECT_EQ(r.code, 0);
    const std::string whole = read_file(work_ / "SONG.MPI");
    write_file(root_ / "expected", whole);
    return whole;
  }

  // A file of the work directory other than the source and the
  // intermediate file, open in the run and with something in it: the new
  // file it writes before putting it in place, which may have no name yet.
  bool writes_new_file(pid_t child) const {
    const fs::path descriptors = "/proc/" + std::to_string(child) + "/fd";
    const std::string inside = work_.string() + "/";
    std::error_code none;
    for (const fs::directory_entry& entry : fs::directory_iterator(descriptors, none)) {
      const std::string target = fs::read_symlink(entry.path(), none).string();
      struct stat info;
      if (target.starts_with(inside) && target != inside + "song.upi" &&
          target != inside + "SONG.MPI" && stat(entry.path().c_str(), &info) == 0 &&
          S_ISREG(info.st_mode) && info.st_size > 0) {
        return true;
      }
    }
    return false;
  }

  std::optional<int> early_code_;

 private:
  // In the child, its streams in place, before the tool is started.
  static bool prepare_child(const Launch& launch, int unread_error) {
    // A compiler ended by SIGQUIT leaves no core file behind.
    const rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (unread_error >= 0) {
      dup2(unread_error, 2);
      signal(SIGPIPE, SIG_DFL);  // whatever the test runner was started with
    }
    if (!launch.output_device.empty()) {
      const int device = open(launch.output_device.c_str(), O_WRONLY);
      if (device < 0 || dup2(device, 1) < 0) {
        return false;
      }
    }
    apply_limits(launch);
    for (int fd : launch.closed) {
      close(fd);
    }
    for (int number : launch.ignored) {
      signal(number, SIG_IGN);
    }
    if (launch.lowest_priority) {
      setpriority(PRIO_PROCESS, 0, 19);
    }
    return true;
  }

  static void apply_limits(const Launch& launch) {
    if (launch.file_size_limit) {
      signal(SIGXFSZ, SIG_DFL);  // as a shell leaves it; `ignored` may ignore it
      const rlimit size = {*launch.file_size_limit, *launch.file_size_limit};
      setrlimit(RLIMIT_FSIZE, &size);
    }
    if (launch.memory_limit) {
      const rlimit memory = {*launch.memory_limit, *launch.memory_limit};
      setrlimit(RLIMIT_AS, &memory);
    }
    if (launch.processors > 0) {
      cpu_set_t allowed;
      cpu_set_t chosen;
      CPU_ZERO(&chosen);
      if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < launch.processors; ++cpu) {
          if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &chosen);
            ++taken;
          }
        }
        sched_setaffinity(0, sizeof chosen, &chosen);
      }
    }
  }

  fs::path root_;
  fs::path work_;
  std::map<pid_t, std::unique_ptr<ChildProcess>> running_;
  std::map<pid_t, std::string> tags_;
};

// Closed standard streams

struct ClosedRow {
  const char* name;
  std::vector<int> closed;
};

class ClosedStreams : public Hostile, public ::testing::WithParamInterface<ClosedRow> {};

// Closed descriptors are given the null device first, so neither the source
// nor the intermediate file takes their numbers: the banner and the warning
// go nowhere, and the file the compiler reads holds only converted lines.
TEST_P(ClosedStreams, IntermediateHoldsOnlyTheConvertedLines) {
  write_file(work() / "song.upi", kSource);
  const Outcome r = run({.args = {"song.upi"}, .closed = GetParam().closed});
  EXPECT_EQ(r.code, 101);
  EXPECT_EQ(files(), (Files{{"song.upi", kSource}, {"SONG.MPI", kIntermediate}}));
  EXPECT_EQ(zrk_copy(), kIntermediate);
  EXPECT_EQ(zrk_log(), "SONG.MPI\n--\n");
}

INSTANTIATE_TEST_SUITE_P(Hostile, ClosedStreams,
                         ::testing::Values(ClosedRow{"StandardError", {2}},
                                           ClosedRow{"InputAndError", {0, 2}},
                                           ClosedRow{"OutputAndError", {1, 2}},
                                           ClosedRow{"AllThree", {0, 1, 2}}),
                         row_name<ClosedRow>);

// Pipes and devices in place of files

struct PlaceRow {
  const char* name;
  const char* link_to;  // a link to this; a pipe when null
};

class NonRegularSource : public Hostile, public ::testing::WithParamInterface<PlaceRow> {};

// A pipe would block the opening, /dev/zero would never end, /dev/null is no
// song either: each is refused at once, and nothing is created.
TEST_P(NonRegularSource, Is103AtOnce) {
  const PlaceRow& row = GetParam();
  if (row.link_to == nullptr) {
    ASSERT_EQ(mkfifo((work() / "song.upi").c_str(), 0644), 0);
  } else {
    fs::create_symlink(row.link_to, work() / "song.upi");
  }
  const Files before = files();
  const Outcome r = run({.args = {"song.upi"}});
  ASSERT_TRUE(r.code) << "a pipe or device was opened as the source and read";
  EXPECT_EQ(r.code, 103);
  EXPECT_EQ(r.err, k103);
  EXPECT_EQ(files(), before);
  EXPECT_EQ(zrk_log(), "");
}

INSTANTIATE_TEST_SUITE_P(Hostile, NonRegularSource,
                         ::testing::Values(PlaceRow{"Fifo", nullptr},
                                           PlaceRow{"LinkToDevZero", "/dev/zero"},
                                           PlaceRow{"LinkToDevNull", "/dev/null"}),
                         row_name<PlaceRow>);

TEST_F(Hostile, FifoAsIntermediateIs104AtOnceWithOrWithoutAReader) {
  write_file(work() / "song.upi", kPlainSource);
  const fs::path fifo = work() / "SONG.MPI";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  for (const bool with_reader : {false, true}) {
    SCOPED_TRACE(with_reader ? "with a reader" : "without a reader");
    const int reader = with_reader ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    ASSERT_EQ(reader < 0, !with_reader);
    const Outcome r = run({.args = {"song.upi"}});
    ASSERT_TRUE(r.code) << "the pipe was opened as the intermediate file";
    EXPECT_EQ(r.code, 104);
    EXPECT_EQ(r.err, k104);
    EXPECT_EQ(files(), (Files{{"song.upi", kPlainSource}, {"SONG.MPI", "(fifo)"}}));
    EXPECT_EQ(zrk_log(), "");
    if (with_reader) {
      char byte = 0;
      EXPECT_LE(read(reader, &byte, 1), 0) << "something was written into the pipe";
      close(reader);
    }
  }
}

// A character device is written as it is: nothing to empty, nothing to
// refuse, and the compiler runs.
TEST_F(Hostile, LinkToDevNullAsIntermediateStillWorks) {
  write_file(work() / "song.upi", kPlainSource);
  fs::create_symlink("/dev/null", work() / "SONG.MPI");
  const Outcome r = run({.args = {"song.upi"}});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(files(), (Files{{"song.upi", kPlainSource}, {"SONG.MPI", "-> /dev/null"}}));
  EXPECT_EQ(zrk_log(), "SONG.MPI\n--\n");
}

// The same-file race

// Flips a name between a link to a file and nothing, as fast as it can,
// until it is dropped or the test ends.
class NameFlipper {
 public:
  NameFlipper(const fs::path& name, const std::string& target) {
    const std::string link = name.string();
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      for (;;) {
        // Fails while the tool's own file is there; the unlink then takes that.
        if (symlink(target.c_str(), link.c_str()) != 0) {
          sched_yield();
        }
        unlink(link.c_str());
      }
    }
  }
  ~NameFlipper() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  NameFlipper(const NameFlipper&) = delete;
  NameFlipper& operator=(const NameFlipper&) = delete;
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

// Whatever the name of the intermediate file leads to at any moment, the
// source is never emptied or written: each run either converts into a file
// of its own or finds the source and refuses it.
TEST_F(Hostile, SourceSurvivesANameFlippingToItAndBack) {
  const std::string source = "'A {ce}4 {ceg}4\n";
  write_file(work() / "song.upi", source);
  const NameFlipper flipper(work() / "SONG.MPI", "song.upi");
  ASSERT_TRUE(flipper.started());
  int converted = 0;
  int refused = 0;
  // Two hundred runs at least, and on until both kinds of run have come up;
  // how many that takes depends on how the two processes are scheduled.
  constexpr int kLeast = 200;
  constexpr int kMost = 3000;
  int runs = 0;
  while (runs < kMost && (runs < kLeast || converted == 0 || refused == 0)) {
    const Outcome r = run({.args = {"-S", "song.upi"}});
    ASSERT_TRUE(r.code == 0 || r.code == 106)
        << "run " << runs << ": " << ::testing::PrintToString(r);
    (r.code == 0 ? converted : refused) += 1;
    ASSERT_EQ(read_file(work() / "song.upi"), source) << "run " << runs << " changed the source";
    ++runs;
  }
  // Else the name was never seen flipping.
  EXPECT_GT(converted, 0) << "in " << runs << " runs";
  EXPECT_GT(refused, 0) << "in " << runs << " runs";
  std::cout << "converted " << converted << ", refused " << refused << "\n";
}

// Signals

struct CompilerSignalRow {
  const char* name;
  int signal;
  bool compiler_ignores;
  int code;
  bool ignored_from_start = false;
};

class SignalWhileCompiling : public Hostile,
                             public ::testing::WithParamInterface<CompilerSignalRow> {};

// Ctrl-C or Ctrl-\ reaches the whole job. The tool waits on: a compiler that
// dies of it gives 128 + the signal and keeps the file, one that ignores it
// and succeeds gives 0, and -D deletes the file then. A signal ignored from
// the start, as for a background job, stays ignored for the compiler too.
TEST_P(SignalWhileCompiling, EndsAsTheCompilerEnds) {
  const CompilerSignalRow& row = GetParam();
  write_file(work() / "song.upi", kPlainSource);
  const fs::path ready = root() / "ready";
  const fs::path go = root() / "go";
  Launch launch = {.args = {"-D", "song.upi"},
                   .env = {{"FAKE_ZRK_READY", ready.string()}, {"FAKE_ZRK_WAIT", go.string()}}};
  if (row.ignored_from_start) {
    launch.ignored.push_back(row.signal);
  }
  if (row.compiler_ignores) {
    launch.env.emplace_back("FAKE_ZRK_IGNORE", std::to_string(row.signal));
  }
  const pid_t child = start(launch);
  ASSERT_GT(child, 0);
  ASSERT_TRUE(await_while_running(child, [&] { return fs::exists(ready); }))
      << gave_up("the compiler to start");
  ASSERT_EQ(kill(-child, row.signal), 0);
  write_file(go, "");
  const Outcome r = finish(child);
  EXPECT_EQ(r.code, row.code);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(zrk_log(), "SONG.MPI\n--\n");
  if (row.code == 0) {
    EXPECT_EQ(files(), (Files{{"song.upi", kPlainSource}}));
  } else {
    EXPECT_EQ(files(), (Files{{"song.upi", kPlainSource}, {"SONG.MPI", kPlainIntermediate}}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, SignalWhileCompiling,
    ::testing::Values(CompilerSignalRow{"InterruptIgnoredByCompiler", SIGINT, true, 0},
                      CompilerSignalRow{"InterruptEndsCompiler", SIGINT, false, 128 + SIGINT},
                      CompilerSignalRow{"QuitEndsCompiler", SIGQUIT, false, 128 + SIGQUIT},
                      CompilerSignalRow{"InterruptIgnoredSinceStart", SIGINT, false, 0, true}),
    row_name<CompilerSignalRow>);

struct ConversionSignalRow {
  const char* name;
  int signal;
};

class SignalWhileConverting : public Hostile,
                              public ::testing::WithParamInterface<ConversionSignalRow> {};

// Lines of MML, megabytes of them: they take far longer to convert than the
// first block takes to reach the disk.
std::string large_source(size_t megabytes) {
  const std::string line = "'A l8 {ce}4,2 c d e {cde}8 f g a\n";
  std::string text;
  text.reserve(megabytes << 20);
  while (text.size() + line.size() <= (megabytes << 20)) {
    text += line;
  }
  return text;
}

// Stopped halfway, the tool removes the new file it was writing, runs no
// compiler, says nothing, and ends by the signal itself, so whoever started
// it can tell. The intermediate file from before is left as it was. Every
// signal whose default ends a process does this; SIGKILL cannot be caught,
// and leaves nothing because the new file has no name until it is finished.
TEST_P(SignalWhileConverting, RemovesItsNewFileAndEndsByTheSignal) {
  const int signal = GetParam().signal;
  const std::string source = large_source(64);
  write_file(work() / "song.upi", source);
  write_file(work() / "SONG.MPI", kPrevious);
  const pid_t child = start({.args = {"-D", "song.upi"}, .lowest_priority = true});
  ASSERT_GT(child, 0);
  ASSERT_TRUE(await_while_running(child, [&] { return writes_new_file(child); }))
      << gave_up("the first block of the new file");
  ASSERT_EQ(kill(child, signal), 0);
  const Outcome r = finish(child);
  EXPECT_EQ(r.code, kKilledBy + signal);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(file_names(), (std::vector<std::string>{"SONG.MPI", "song.upi"}));
  EXPECT_EQ(read_file(work() / "SONG.MPI"), kPrevious);
  EXPECT_TRUE(read_file(work() / "song.upi") == source) << "the source changed";
  EXPECT_EQ(zrk_log(), "");
}

// Started with SIGTERM ignored, the tool lets it pass and converts to the end.
TEST_F(Hostile, SignalIgnoredSinceStartLeavesTheConversionAlone) {
  const std::string source = large_source(24);
  write_file(work() / "song.upi", source);
  const fs::path intermediate = work() / "SONG.MPI";
  const pid_t child = start({.args = {"song.upi"}, .ignored = {SIGTERM}, .lowest_priority = true});
  ASSERT_GT(child, 0);
  ASSERT_TRUE(await_while_running(child, [&] { return writes_new_file(child); }))
      << gave_up("the first block of the new file");
  ASSERT_EQ(kill(child, SIGTERM), 0);
  // The rest of the conversion is no longer watched: at the lowest priority
  // a busy machine would starve it. Where the system lets the test raise it
  // again (as root), it does.
  setpriority(PRIO_PROCESS, static_cast<id_t>(child), getpriority(PRIO_PROCESS, 0));
  const Outcome r = finish(child);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(zrk_log(), "SONG.MPI\n--\n");
  EXPECT_EQ(file_names(), (std::vector<std::string>{"SONG.MPI", "song.upi"}));
  EXPECT_GT(fs::file_size(intermediate), source.size());
  EXPECT_EQ(zrk_copy().size(), fs::file_size(intermediate));
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, SignalWhileConverting,
    ::testing::Values(
        ConversionSignalRow{"Terminate", SIGTERM}, ConversionSignalRow{"Interrupt", SIGINT},
        ConversionSignalRow{"HangUp", SIGHUP}, ConversionSignalRow{"BrokenPipe", SIGPIPE},
        ConversionSignalRow{"Quit", SIGQUIT}, ConversionSignalRow{"User1", SIGUSR1},
        ConversionSignalRow{"User2", SIGUSR2}, ConversionSignalRow{"Alarm", SIGALRM},
        ConversionSignalRow{"CpuTime", SIGXCPU}, ConversionSignalRow{"VirtualAlarm", SIGVTALRM},
        ConversionSignalRow{"Profiling", SIGPROF}, ConversionSignalRow{"RealTime", SIGRTMIN},
        ConversionSignalRow{"Kill", SIGKILL}),
    row_name<ConversionSignalRow>);

// Started with SIGCHLD ignored, the system would discard the compiler's
// status; the tool still learns it.
TEST_F(Hostile, CompilerStatusIsKeptWhenChildSignalIsIgnored) {
  write_file(work() / "song.upi", kPlainSource);
  const Outcome failed =
      run({.args = {"-D", "song.upi"}, .env = {{"FAKE_ZRK_STATUS", "3"}}, .ignored = {SIGCHLD}});
  EXPECT_EQ(failed.code, 3);
  EXPECT_EQ(files(), (Files{{"song.upi", kPlainSource}, {"SONG.MPI", kPlainIntermediate}}));
  const Outcome clean = run({.args = {"-D", "song.upi"}, .ignored = {SIGCHLD}});
  EXPECT_EQ(clean.code, 0);
  EXPECT_EQ(files(), (Files{{"song.upi", kPlainSource}}));
  EXPECT_EQ(zrk_log(), "SONG.MPI\n--\nSONG.MPI\n--\n");
}

// The intermediate file replaced whole

// Two builds of one song at once, the second started up to 100 ms after the
// first: each one's compiler reads a whole intermediate file, whichever run
// put it there, and both end well. How far the runs overlap depends on the
// machine; what is checked does not.
TEST_F(Hostile, TwoRunsOnOneSongEachCompileAWholeFile) {
  const std::string whole = converted_alone(large_source(3));
  const std::vector<std::pair<std::string, std::string>> env = {
      {"FAKE_ZRK_EXPECT", (root() / "expected").string()}};
  for (int round = 0; round < 2; ++round) {
    for (const int delay_ms : {0, 20, 40, 60, 80, 100}) {
      SCOPED_TRACE("second run " + std::to_string(delay_ms) + " ms after the first");
      const pid_t first = start({.args = {"song.upi"}, .env = env, .tag = "1"});
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      const pid_t second = start({.args = {"song.upi"}, .env = env, .tag = "2"});
      ASSERT_GT(first, 0);
      ASSERT_GT(second, 0);
      const Outcome a = finish(first);
      const Outcome b = finish(second);
      EXPECT_EQ(a.code, 0) << a.err;
      EXPECT_EQ(b.code, 0) << b.err;
      EXPECT_EQ(file_names(), (std::vector<std::string>{"SONG.MPI", "song.upi"}));
      EXPECT_TRUE(read_file(work() / "SONG.MPI") == whole);
    }
  }
}

// One build holds its compiler on the finished file while a second one is
// stopped halfway by SIGTERM: the second removes only its own new file, and
// the first one's intermediate file is still there, whole.
TEST_F(Hostile, RunEndedBySignalLeavesTheOtherRunsFile) {
  const std::string whole = converted_alone(large_source(24));
  const fs::path ready = root() / "ready";
  const fs::path go = root() / "go";
  const pid_t compiling =
      start({.args = {"song.upi"},
             .env = {{"FAKE_ZRK_READY", ready.string()}, {"FAKE_ZRK_WAIT", go.string()}},
             .tag = "1"});
  ASSERT_GT(compiling, 0);
  ASSERT_TRUE(await_while_running(compiling, [&] { return fs::exists(ready); }))
      << gave_up("the first run's compiler to start");
  const pid_t stopped = start({.args = {"song.upi"}, .lowest_priority = true, .tag = "2"});
  ASSERT_GT(stopped, 0);
  ASSERT_TRUE(await_while_running(stopped, [&] { return writes_new_file(stopped); }))
      << gave_up("the second run's new file");
  ASSERT_EQ(kill(stopped, SIGTERM), 0);
  EXPECT_EQ(finish(stopped).code, kKilledBy + SIGTERM);
  EXPECT_EQ(file_names(), (std::vector<std::string>{"SONG.MPI", "song.upi"}));
  EXPECT_TRUE(read_file(work() / "SONG.MPI") == whole) << "the first run's file is gone or cut";
  write_file(go, "");
  EXPECT_EQ(finish(compiling).code, 0);
  EXPECT_TRUE(zrk_copy() == whole);
}

// A write that fails (here past a file size limit) leaves the earlier
// intermediate file as it was and nothing else behind, and says so: with
// SIGXFSZ left to end the process, as a shell leaves it, too.
TEST_F(Hostile, FailedWriteLeavesThePreviousFileAndNoOther) {
  const std::string source = large_source(2);
  write_file(work() / "song.upi", source);
  for (const bool signal_ignored : {true, false}) {
    SCOPED_TRACE(signal_ignored ? "SIGXFSZ ignored" : "SIGXFSZ as the system sends it");
    write_file(work() / "SONG.MPI", kPrevious);
    Launch launch = {.args = {"song.upi"}, .file_size_limit = 64 << 10};
    if (signal_ignored) {
      launch.ignored = {SIGXFSZ};
    }
    const Outcome r = run(launch);
    EXPECT_EQ(r.code, 105);
    EXPECT_EQ(r.err, tool_text::k105);
    EXPECT_EQ(file_names(), (std::vector<std::string>{"SONG.MPI", "song.upi"}));
    EXPECT_EQ(read_file(work() / "SONG.MPI"), kPrevious);
  }
  EXPECT_EQ(zrk_log(), "");
}

// A run with -D deletes only the file it put there: while its compiler
// runs, a second run puts a file of its own at the name, which stays.
TEST_F(Hostile, DeletionLeavesTheFileOfALaterRun) {
  write_file(work() / "song.upi", kPlainSource);
  const fs::path ready = root() / "ready";
  const fs::path go = root() / "go";
  const pid_t deleting =
      start({.args = {"-D", "song.upi"},
             .env = {{"FAKE_ZRK_READY", ready.string()}, {"FAKE_ZRK_WAIT", go.string()}},
             .tag = "1"});
  ASSERT_GT(deleting, 0);
  ASSERT_TRUE(await_while_running(deleting, [&] { return fs::exists(ready); }))
      << gave_up("the first run's compiler to start");
  const Outcome later = run({.args = {"-S", "song.upi"}, .tag = "2"});
  EXPECT_EQ(later.code, 0) << later.err;
  write_file(go, "");
  EXPECT_EQ(finish(deleting).code, 0);
  EXPECT_EQ(files(), (Files{{"song.upi", kPlainSource}, {"SONG.MPI", kPlainIntermediate}}));
}

// Mounts that this test and the runs it starts see alone; root's.
class PrivateMounts {
 public:
  PrivateMounts()
      : usable_(geteuid() == 0 && unshare(CLONE_NEWNS) == 0 &&
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) {}
  ~PrivateMounts() {
    for (const fs::path& point : points_) {
      umount2(point.c_str(), MNT_DETACH);
    }
  }
  PrivateMounts(const PrivateMounts&) = delete;
  PrivateMounts& operator=(const PrivateMounts&) = delete;

  bool usable() const { return usable_; }
  bool mount_at(const fs::path& point, const char* from, const char* type, unsigned long flags,
                const char* options) {
    const bool mounted = mount(from, point.c_str(), type, flags, options) == 0;
    if (mounted) {
      points_.push_back(point);
    }
    return mounted;
  }

 private:
  bool usable_;
  std::vector<fs::path> points_;
};

// A file mounted at the name cannot be replaced: that is 104, as for a
// file that may not be written, and the file stays as it was.
TEST_F(Hostile, FileMountedAtTheNameIs104AndStays) {
  PrivateMounts mounts;
  if (!mounts.usable()) {
    GTEST_SKIP() << "mounting needs root";
  }
  write_file(work() / "song.upi", kPlainSource);
  write_file(work() / "SONG.MPI", kPrevious);
  write_file(root() / "mounted", "'A mounted\r\n");
  ASSERT_TRUE(mounts.mount_at(work() / "SONG.MPI", (root() / "mounted").c_str(), nullptr, MS_BIND,
                              nullptr));
  const Outcome r = run({.args = {"song.upi"}});
  EXPECT_EQ(r.code, 104);
  EXPECT_EQ(r.err, k104);
  EXPECT_EQ(files(), (Files{{"song.upi", kPlainSource}, {"SONG.MPI", "'A mounted\r\n"}}));
  EXPECT_EQ(zrk_log(), "");
}

// A file system with no inode left takes no new file: that is the disk
// being full, 105, not a name that may not be written.
TEST_F(Hostile, NoInodeLeftIs105) {
  PrivateMounts mounts;
  if (!mounts.usable()) {
    GTEST_SKIP() << "mounting needs root";
  }
  const fs::path full = work() / "full";
  fs::create_directory(full);
  ASSERT_TRUE(mounts.mount_at(full, "none", "tmpfs", 0, "nr_inodes=8,size=1m"));
  write_file(full / "song.upi", kPlainSource);
  write_file(full / "SONG.MPI", kPrevious);
  for (int filled = 0; std::ofstream(full / ("fill" + std::to_string(filled))).is_open();) {
    ASSERT_LT(++filled, 100) << "the file system takes more files than it has inodes";
  }
  const Files before = files();
  const Outcome r = run({.args = {"full/song.upi"}});
  EXPECT_EQ(r.code, 105);
  EXPECT_EQ(r.err, tool_text::k105);
  EXPECT_EQ(files(), before);
  EXPECT_EQ(zrk_log(), "");
}

// Out of memory: a line of 7 MB is held whole, with its converted form, and
// 16 MiB of address space is too little for that. The run says so and ends
// with 1, having removed its new file; the earlier file stays as it was.
TEST_F(Hostile, OutOfMemoryLeavesThePreviousFileAndNoOther) {
  if (kUnderAddressSanitizer) {
    GTEST_SKIP() << "the address sanitizer needs more address space than any limit here";
  }
  std::string line = "'A ";
  while (line.size() < 7'000'000) {
    line += "c8d8e8f8 ";
  }
  write_file(work() / "song.upi", line + "\n");
  write_file(work() / "SONG.MPI", kPrevious);
  const Outcome r = run({.args = {"song.upi"}, .memory_limit = 16 << 20});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, tool_text::kOutOfMemory);
  EXPECT_EQ(file_names(), (std::vector<std::string>{"SONG.MPI", "song.upi"}));
  EXPECT_EQ(read_file(work() / "SONG.MPI"), kPrevious);
  EXPECT_EQ(zrk_log(), "");
}

// `vodiv song.upi 2>&1 | head -c 10`: the warning meets a pipe whose reader
// has gone. The tool ends by SIGPIPE, as a filter does, without putting its
// file in place or leaving it behind.
TEST_F(Hostile, BrokenPipeOnStandardErrorLeavesNoNewFile) {
  write_file(work() / "song.upi", kSource);
  write_file(work() / "SONG.MPI", kPrevious);
  const Outcome r = run({.args = {"song.upi"}, .error_pipe_unread = true});
  EXPECT_EQ(r.code, kKilledBy + SIGPIPE);
  EXPECT_EQ(files(), (Files{{"song.upi", kSource}, {"SONG.MPI", kPrevious}}));
  EXPECT_EQ(zrk_log(), "");
}

// Standard output on a device

struct OutputDeviceRow {
  const char* name;
  std::vector<std::string> args;
  std::string device;
  int code;
  std::string err;
};

class OutputDevice : public Hostile, public ::testing::WithParamInterface<OutputDeviceRow> {};

// Showing the usage is all such a run does, so a usage that is lost fails
// the run and says why; a conversion's banner is no part of its result.
TEST_P(OutputDevice, LostUsageFailsTheRunAndNothingElseChanges) {
  const OutputDeviceRow& row = GetParam();
  if (!fs::exists(row.device)) {
    GTEST_SKIP() << "no " << row.device << " here";
  }
  write_file(work() / "song.upi", "'A c\n");
  const Outcome r = run({.args = row.args, .output_device = row.device});
  EXPECT_EQ(r.code, row.code);
  EXPECT_EQ(r.err, row.err);
  const bool converted = row.args.size() == 2 && row.args[0] == "-S";
  EXPECT_EQ(fs::exists(work() / "SONG.MPI"), converted);
}

const std::string kFullDevice = "vodiv: write error: No space left on device\n";

INSTANTIATE_TEST_SUITE_P(
    Hostile, OutputDevice,
    ::testing::Values(
        OutputDeviceRow{"NoArgumentsOnFullDevice", {}, "/dev/full", 1, kFullDevice},
        OutputDeviceRow{"QuestionOnFullDevice", {"-?", "song.upi"}, "/dev/full", 1, kFullDevice},
        OutputDeviceRow{"QuestionOnNullDevice", {"-?"}, "/dev/null", 0, ""},
        OutputDeviceRow{"ConversionOnFullDevice", {"-S", "song.upi"}, "/dev/full", 0, ""}),
    row_name<OutputDeviceRow>);

// Names in a Shift_JIS locale

struct ShiftJisNameRow {
  const char* name;
  std::string source;        // the source's name
  std::string intermediate;  // the intermediate file's name
  std::string base;          // the name that heads reports
};

class ShiftJisNames : public Hostile, public ::testing::WithParamInterface<ShiftJisNameRow> {};

// Where the locale's character set is Shift_JIS, names are read in code
// page 932: the second byte of a double-byte character is neither upper-cased
// nor taken for a backslash. The locale is made for the test, if it can be.
TEST_P(ShiftJisNames, KeepDoubleByteCharactersWhole) {
  const ShiftJisNameRow& row = GetParam();
  const fs::path locales = root() / "locales";
  fs::create_directory(locales);
  const std::string make_locale = "localedef --no-warnings=ascii -f SHIFT_JIS -i ja_JP '" +
                                  (locales / "ja_JP.SJIS").string() + "' >/dev/null 2>&1";
  if (std::system(make_locale.c_str()) == -1 || !fs::exists(locales / "ja_JP.SJIS")) {
    GTEST_SKIP() << "localedef could not make a Shift_JIS locale here";
  }
  write_file(work() / row.source, "'A l3\n");
  const Outcome r =
      run({.args = {row.source}, .env = {{"LOCPATH", locales.string()}, {"LC_ALL", "ja_JP.SJIS"}}});
  EXPECT_EQ(r.code, 101);
  EXPECT_EQ(r.err, tool_text::warning_line(row.base, 1) + "\n");
  EXPECT_EQ(files(), (Files{{row.source, "'A l3\n"}, {row.intermediate, "'A l3\r\n"}}));
  EXPECT_EQ(zrk_log(), row.intermediate + "\n--\n");
}

// ツ is 83 63, 表 is 95 5C.
INSTANTIATE_TEST_SUITE_P(Hostile, ShiftJisNames,
                         ::testing::Values(ShiftJisNameRow{"SecondByteIsALetter", "\x83\x63.upi",
                                                           "\x83\x63.MPI", "\x83\x63.upi"},
                                           ShiftJisNameRow{"SecondByteIsABackslash",
                                                           "ab\x95\\cd.upi", "AB\x95\\CD.MPI",
                                                           "ab\x95\\cd.upi"}),
                         row_name<ShiftJisNameRow>);

// Threads

// How many processors this test may use.
int processors_allowed() {
  cpu_set_t allowed;
  return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
}

struct ProcessorRow {
  const char* name;
  int processors;    // the run may use this many
  int most_threads;  // and starts at most this many threads
};

class ThreadsStarted : public Hostile, public ::testing::WithParamInterface<ProcessorRow> {};

// A large song, seen in place, is converted by threads, one for each
// processor the run may use (and one that writes), not one for every
// processor of the machine. Counted as the system starts them.
TEST_P(ThreadsStarted, FollowTheProcessorsTheRunMayUse) {
  const ProcessorRow& row = GetParam();
  if (access("/usr/bin/strace", X_OK) != 0) {
    GTEST_SKIP() << "counting threads needs /usr/bin/strace";
  }
  if (processors_allowed() < row.processors) {
    GTEST_SKIP() << "fewer than " << row.processors << " processors here";
  }
  const std::string source = large_source(12);
  write_file(work() / "song.upi", source);
  const fs::path trace = root() / "trace";
  // The leak checker cannot work under strace; a sanitized build is still counted.
  const std::string asan_options = environment_or("ASAN_OPTIONS", "");
  const Outcome r = run({.args = {"-S", "song.upi"},
                         .env = {{"ASAN_OPTIONS", asan_options + (asan_options.empty() ? "" : ":") +
                                                      "detect_leaks=0"}},
                         .processors = row.processors,
                         .wrapper = {"/usr/bin/strace", "-f", "-qq", "-e",
                                     "trace=execve,clone,clone3", "-o", trace.string()}});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string calls = read_file(trace);
  if (calls.find("execve(") == std::string::npos) {
    GTEST_SKIP() << "strace could not trace here: " << r.err;
  }
  size_t threads = 0;
  for (size_t at = calls.find("CLONE_THREAD"); at != std::string::npos;
       at = calls.find("CLONE_THREAD", at + 1)) {
    ++threads;
  }
  EXPECT_LE(threads, static_cast<size_t>(row.most_threads));
}

INSTANTIATE_TEST_SUITE_P(Hostile, ThreadsStarted,
                         ::testing::Values(ProcessorRow{"TwoProcessors", 2, 2},
                                           ProcessorRow{"FourProcessors", 4, 5}),
                         row_name<ProcessorRow>);

// Looking the compiler up

void write_program(const fs::path& path, const std::string& content, fs::perms perms) {
  fs::create_directories(path.parent_path());
  write_file(path, content);
  fs::permissions(path, perms);
}

constexpr fs::perms kRunnable = fs::perms::owner_all | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec;
constexpr fs::perms kNotRunnable =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;

// A script with no "#!" line is run by /bin/sh, with every word still one
// argument that the shell neither splits nor expands.
TEST_F(Hostile, ScriptWithoutInterpreterLineRunsWithTheSameWords) {
  write_program(root() / "bin" / "zrk", "exec '" + fake_dir() + "/zrk' \"$@\"\n", kRunnable);
  write_file(work() / "song.upi", kPlainSource);
  const Outcome r =
      run({.args = {"song.upi", "second name.upi", "-x $HOME", "-y;echo no", "-z'\"*", "-w\\"},
           .path = (root() / "bin").string()});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(zrk_log(), "SONG.MPI\nsecond name.upi\n-x $HOME\n-y;echo no\n-z'\"*\n-w\\\n--\n");
}

struct LookupRow {
  const char* name;
  std::optional<std::string> content;  // a directory named zrk when unset
  fs::perms perms;
  bool working_one_later;
  int code;
};

class BrokenCompilerFirst : public Hostile, public ::testing::WithParamInterface<LookupRow> {};

// A zrk that cannot be run is passed over for the next one on PATH; with
// none left it is 255, silently, and the intermediate file stays.
TEST_P(BrokenCompilerFirst, IsSkipped) {
  const LookupRow& row = GetParam();
  const fs::path broken = root() / "broken" / "zrk";
  if (row.content) {
    write_program(broken, *row.content, row.perms);
  } else {
    fs::create_directories(broken);
  }
  write_file(work() / "song.upi", kPlainSource);
  const std::string path =
      broken.parent_path().string() + (row.working_one_later ? ":" + fake_dir() : "");
  const Outcome r = run({.args = {"-D", "song.upi", "-x y"}, .path = path});
  EXPECT_EQ(r.code, row.code);
  EXPECT_EQ(r.err, "");
  if (row.code == 0) {
    EXPECT_EQ(zrk_log(), "SONG.MPI\n-x y\n--\n");
    EXPECT_EQ(files(), (Files{{"song.upi", kPlainSource}}));
  } else {
    EXPECT_EQ(zrk_log(), "");
    EXPECT_EQ(files(), (Files{{"song.upi", kPlainSource}, {"SONG.MPI", kPlainIntermediate}}));
  }
}

const std::string kMissingInterpreter = "#!/nonexistent/interpreter\nexit 0\n";

INSTANTIATE_TEST_SUITE_P(
    Hostile, BrokenCompilerFirst,
    ::testing::Values(LookupRow{"MissingInterpreter", kMissingInterpreter, kRunnable, true, 0},
                      LookupRow{"NoPermissionToRun", "#!/bin/sh\nexit 3\n", kNotRunnable, true, 0},
                      LookupRow{"Directory", std::nullopt, kRunnable, true, 0},
                      LookupRow{"MissingInterpreterAndNothingLater", kMissingInterpreter, kRunnable,
                                false, 255}),
    row_name<LookupRow>);

}  // namespace
