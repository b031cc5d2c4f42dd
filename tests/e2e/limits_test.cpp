// Runs the real vodiv binary with its address space limited, as `ulimit -v`
// or `prlimit --as` do: memory and threads then run out in every thread of
// the conversion, and the run must still end with a message and a result
// code, never by a signal. POSIX builds run directly only.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/sanitizer.h"
#include "support/work_files.h"

// A sanitizer maps its shadow memory at the start and cannot under a limit;
// the binary under test is built as this test is (see the skip below).
namespace {

using namespace vodiv;  // the shared test helpers of work_files.h

namespace fs = std::filesystem;

constexpr size_t kMiB = size_t{1} << 20;

struct Limited {
  int code = -1;  // the exit status, or kKilledBy plus the signal
  std::string err;
  std::string intermediate;
};

// Runs `vodiv -S song.upi` in dir with at most `limit` bytes of address
// space (none for 0).
Limited run_limited(const fs::path& dir, size_t limit) {
  const fs::path err_file = dir / "err.txt";
  const vodiv::Outcome run =
      run_program(Command{.words = {VODIV_BINARY, "-S", "song.upi"},
                          .env = environment_without({}),
                          .dir = dir,
                          .seconds = 300,
                          .prepare =
                              [limit] {
                                const rlimit address_space{limit, limit};
                                return limit == 0 || setrlimit(RLIMIT_AS, &address_space) == 0;
                              },
                          .out_file = "/dev/null",
                          .err_file = err_file.string()});
  EXPECT_FALSE(run.timed_out);
  Limited outcome;
  outcome.code = run.code;
  outcome.err = read_file(err_file);
  outcome.intermediate = read_file(dir / "SONG.MPI");
  fs::remove(dir / "SONG.MPI");
  return outcome;
}

struct LimitedRun {
  const char* name;
  std::string source;  // 20 MiB, enough for every thread to be started
  size_t limit;
  bool may_fit;  // false: the source cannot be converted within the limit
  // It must: one thread converts it in 12 MiB, so fewer threads are tried
  // before the run gives up.
  bool must_fit = false;
};

std::string short_lines() {
  std::string song;
  while (song.size() < 20 * kMiB) {
    song += "'A l8 {ce}4 c d e {ceg}8\n'D {c>c}2,4,2 r ;c\n";
  }
  return song;
}

// A line is held whole, read and converted: 20 MiB of it cannot fit in 64.
std::string one_long_line() {
  std::string song = "'A ";
  while (song.size() < 20 * kMiB) {
    song += "c8d8e8f8 ";
  }
  return song + "{ce}4\n";
}

// Wherever memory runs out, and in whichever thread, the run ends with the
// one-thread path's message and result code 1; a run that fits converts as
// it does without the limit, with all the threads it may have or fewer.
TEST(Limits, MemoryThatRunsOutEndsWithItsMessage) {
  if (std::getenv("VODIV_E2E_RUNNER") != nullptr) {
    GTEST_SKIP() << "holds for the POSIX build run directly only";
  }
  if (kUnderAddressSanitizer || kUnderThreadSanitizer) {
    GTEST_SKIP() << "a sanitizer cannot start under a limited address space";
  }
  const fs::path dir = make_scratch_directory("vodiv-limits");
  ASSERT_FALSE(dir.empty());
  const std::string lines = short_lines();
  const std::string line = one_long_line();
  const std::vector<LimitedRun> runs = {
      {"short lines, 16 MiB", lines, 16 * kMiB, true, true},
      {"short lines, 40 MiB", lines, 40 * kMiB, true, true},
      {"short lines, 64 MiB", lines, 64 * kMiB, true},
      {"short lines, 128 MiB", lines, 128 * kMiB, true},
      {"one long line, 64 MiB", line, 64 * kMiB, false},
      {"one long line, 128 MiB", line, 128 * kMiB, true},
  };
  for (const LimitedRun& run : runs) {
    SCOPED_TRACE(run.name);
    write_file(dir / "song.upi", run.source);
    const Limited free = run_limited(dir, 0);
    ASSERT_EQ(free.code, 0) << free.err;
    const Limited limited = run_limited(dir, run.limit);
    if (run.must_fit) {
      EXPECT_EQ(limited.code, 0) << limited.err;
    }
    if (limited.code == 0 && run.may_fit) {
      EXPECT_EQ(limited.err, "");
      EXPECT_TRUE(limited.intermediate == free.intermediate);
      continue;
    }
    EXPECT_EQ(limited.code, 1);
    EXPECT_EQ(limited.err, "out of memory\n");
  }
  remove_scratch_directory(dir);
}

}  // namespace
