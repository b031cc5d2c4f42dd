// Runs the real vodiv binary in a fresh directory, with the fake zrk first on
// PATH, and compares standard output, standard error, the exit code and every
// file left behind, byte for byte.
//
// VODIV_E2E_BINARY overrides the binary under test, VODIV_E2E_FAKE_DIR the
// directory of the fake compiler, and VODIV_E2E_RUNNER (say "wine") is put in
// front of the command; checks that only hold on POSIX are skipped then.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/run_program.h"
#include "support/tool_texts.h"
#include "support/work_files.h"

namespace {

using namespace vodiv;  // the shared test helpers of work_files.h

namespace fs = std::filesystem;
using namespace std::string_literals;

// The tool's own texts, as Shift_JIS bytes

using tool_text::k102;
using tool_text::k103;
using tool_text::k104;
using tool_text::k105;
using tool_text::k106;
using tool_text::k200;
using tool_text::k203;
using tool_text::k207;
using tool_text::k209;
using tool_text::k210;
using tool_text::kBanner;
using tool_text::kUsage;
const std::string& kRight = tool_text::kRightArrow;  // →
const std::string& kLeft = tool_text::kLeftArrow;    // ←

std::string warning_line(const std::string& base_name, int line) {
  return tool_text::warning_line(base_name, static_cast<unsigned long>(line));
}

// Running the tool

struct Run {
  std::string out;
  std::string err;
  int code = -1;  // exit status; kKilledBy + signal number if vodiv itself was killed
  Files files;
  long peak_rss_kb = -1;  // with RunSetup::measure_memory
};

struct RunSetup {
  std::vector<std::pair<std::string, std::string>> env = {};  // e.g. FAKE_ZRK_STATUS
  std::optional<std::string> path = std::nullopt;             // replaces the whole PATH
  bool one_pipe = false;        // stdout and stderr share one pipe, read into out
  bool measure_memory = false;  // run under the probe and record the peak memory
  // Run by `nobody` when the tests run as root, as they do in CI, so that
  // permissions hold for the run; by this user otherwise.
  bool unprivileged = false;
  rlim_t file_size_limit = 0;  // writes past it fail, or end the run by SIGXFSZ; 0 none
};

std::string environment_or(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return (value != nullptr && *value != '\0') ? std::string(value) : fallback;
}

std::vector<std::string> split_words(const std::string& text) {
  std::istringstream in(text);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

bool under_runner() {
  return !environment_or("VODIV_E2E_RUNNER", "").empty();
}

std::string fake_dir() {
  return environment_or("VODIV_E2E_FAKE_DIR", FAKE_ZRK_DIR);
}

// The launcher's own name is looked up here, in the test's PATH.
std::string resolve_program(const std::string& name) {
  if (name.find('/') != std::string::npos) {
    return name;
  }
  const std::string path = environment_or("PATH", "/usr/bin:/bin");
  size_t start = 0;
  while (start <= path.size()) {
    size_t colon = path.find(':', start);
    if (colon == std::string::npos) {
      colon = path.size();
    }
    const std::string candidate = path.substr(start, colon - start) + "/" + name;
    if (colon > start && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = colon + 1;
  }
  return name;
}

// A run takes a second at most, under an emulator on a busy machine too; one
// still going after five minutes has hung.
constexpr int kDeadlineSeconds = 300;

class Vodiv : public ::testing::Test {
 protected:
  // Hides testing::Test::Run, so each case reads "Run r = run_vodiv(...)".
  using Run = ::Run;

  void SetUp() override {
    root_ = make_scratch_directory("vodiv-e2e");
    ASSERT_FALSE(root_.empty());
    work_ = root_ / "work";
    fs::create_directory(work_);
  }

  void TearDown() override { remove_scratch_directory(root_); }

  const fs::path& root() const { return root_; }
  const fs::path& work() const { return work_; }

  void make_dir(const std::string& name) { fs::create_directories(work_ / name); }
  void make_link(const std::string& name, const std::string& target) {
    fs::create_symlink(target, work_ / name);
  }

  // Under root, hands a file (a directory with all it holds) to `nobody`,
  // who then runs as its owner; the root of the test is opened to all, so
  // that the fake compiler may write its log there. Nothing changes for
  // another user, who owns the files already.
  void give_to_runner(const fs::path& path) const {
    if (geteuid() != 0) {
      return;
    }
    fs::permissions(root_, fs::perms::all);
    const passwd* user = getpwnam("nobody");
    const group* users = getgrnam("nogroup");
    ASSERT_NE(user, nullptr);
    ASSERT_NE(users, nullptr);
    ASSERT_EQ(lchown(path.c_str(), user->pw_uid, users->gr_gid), 0) << path;
    if (fs::is_directory(fs::symlink_status(path))) {
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path)) {
        ASSERT_EQ(lchown(entry.path().c_str(), user->pw_uid, users->gr_gid), 0) << entry.path();
      }
    }
  }

  // A copy of a program (or a folder of them) in the test's root, which is
  // open to all: `nobody` may not reach the build tree (a home of mode 700).
  std::string open_copy(const fs::path& from) const {
    fs::permissions(root_, fs::perms::all);
    const fs::path to = root_ / "programs" / from.filename();
    if (!fs::exists(to)) {
      fs::create_directories(to.parent_path());
      fs::copy(from, to, fs::copy_options::recursive);
      fs::permissions(root_ / "programs", fs::perms::all);
    }
    return to.string();
  }

  // What the fake compiler recorded: its arguments, one per line, "--" after each run.
  std::string zrk_log() const { return read_file(root_ / "zrk.log"); }
  // The intermediate file as the fake compiler saw it.
  std::string zrk_copy() const { return read_file(root_ / "zrk.copy"); }

  Run run_vodiv(const std::vector<std::string>& args, const Files& files = {},
                const RunSetup& setup = {}) {
    for (const auto& [name, content] : files) {
      const fs::path path = work_ / name;
      fs::create_directories(path.parent_path());
      write_file(path, content);
    }

    const bool as_nobody = setup.unprivileged && geteuid() == 0;
    std::vector<std::string> command = split_words(environment_or("VODIV_E2E_RUNNER", ""));
    command.push_back(as_nobody ? open_copy(environment_or("VODIV_E2E_BINARY", VODIV_BINARY))
                                : environment_or("VODIV_E2E_BINARY", VODIV_BINARY));
    command.insert(command.end(), args.begin(), args.end());
    command[0] = resolve_program(command[0]);
    const fs::path rss_file = root_ / "peak_rss";
    if (setup.measure_memory) {
      command.insert(command.begin(), {RSS_PROBE, rss_file.string()});
    }
    if (setup.file_size_limit != 0) {
      command.insert(command.begin(), {"/usr/bin/prlimit",
                                       "--fsize=" + std::to_string(setup.file_size_limit), "--"});
    }
    if (as_nobody) {
      command.insert(command.begin(), {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup",
                                       "--clear-groups", "--"});
    }

    std::vector<std::string> env =
        environment_without({"PATH=", "LC_", "LANG=", "LANGUAGE=", "FAKE_ZRK_"});
    env.push_back("LC_ALL=C");
    const std::string fakes = as_nobody ? open_copy(fake_dir()) : fake_dir();
    env.push_back("PATH=" + setup.path.value_or(fakes + ":" + environment_or("PATH", "")));
    // Relative to the working directory, which the compiler shares.
    env.push_back("FAKE_ZRK_LOG=../zrk.log");
    env.push_back("FAKE_ZRK_COPY=../zrk.copy");
    // A setting of the test replaces the harness's own (LC_ALL, say).
    for (const auto& [name, value] : setup.env) {
      const std::string prefix = name + "=";
      std::erase_if(env, [&prefix](const std::string& entry) { return entry.starts_with(prefix); });
      env.push_back(prefix + value);
    }

    const vodiv::Outcome outcome = run_program(Command{.words = command,
                                                       .env = env,
                                                       .dir = work_,
                                                       .seconds = kDeadlineSeconds,
                                                       .error_on_output = setup.one_pipe});
    std::string what = "vodiv";
    for (const std::string& arg : args) {
      what += " " + arg;
    }
    EXPECT_FALSE(outcome.timed_out) << "waited five minutes for " << what << " to end; killed it";
    Run run;
    run.out = outcome.out;
    run.err = outcome.err;
    run.code = outcome.code;
    run.files = list_files(work_);
    if (setup.measure_memory) {
      std::ifstream(rss_file) >> run.peak_rss_kb;
    }
    return run;
  }

 private:
  fs::path root_;
  fs::path work_;
};

#define SKIP_UNLESS_NATIVE_POSIX()                                   \
  do {                                                               \
    if (under_runner()) {                                            \
      GTEST_SKIP() << "holds for the POSIX build run directly only"; \
    }                                                                \
  } while (false)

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

const std::string kPlainSource = "'A c\n";
const std::string kPlainIntermediate = "'A c\r\n";

// Command line

struct UsageRow {
  const char* name;
  std::vector<std::string> args;
  Files files;
};

class UsageRuns : public Vodiv, public ::testing::WithParamInterface<UsageRow> {};

TEST_P(UsageRuns, PrintBannerAndUsageAndTouchNothing) {
  const UsageRow& row = GetParam();
  Run r = run_vodiv(row.args, row.files);
  EXPECT_EQ(r.out, kBanner + kUsage);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.files, row.files);
  EXPECT_EQ(zrk_log(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Vodiv, UsageRuns,
    ::testing::Values(
        UsageRow{"NoArguments", {}, {}},
        UsageRow{"QuestionEndsTheWalk", {"song.xpi", "-?", "-x"}, {{"song.xpi", kPlainSource}}},
        UsageRow{"SlashQuestion", {"/?", "song.xpi"}, {{"song.xpi", kPlainSource}}}),
    row_name<UsageRow>);

TEST_F(Vodiv, OnlyOptionsIsNoFileName) {
  Run r = run_vodiv({"-x"});
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err, k102);
  EXPECT_EQ(r.code, 102);
  EXPECT_EQ(r.files, Files{});
}

struct OptionRow {
  const char* name;
  std::vector<std::string> args;
  std::string log;
  bool intermediate_kept;
};

class OptionWalk : public Vodiv, public ::testing::WithParamInterface<OptionRow> {};

TEST_P(OptionWalk, DecidesCompilerRunDeletionAndCompilerWords) {
  const OptionRow& row = GetParam();
  Run r = run_vodiv(row.args, {{"song.xpi", kPlainSource}});
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 0);
  Files expected{{"song.xpi", kPlainSource}};
  if (row.intermediate_kept) {
    expected["SONG.MPI"] = kPlainIntermediate;
  }
  EXPECT_EQ(r.files, expected);
  EXPECT_EQ(zrk_log(), row.log);
}

INSTANTIATE_TEST_SUITE_P(
    Vodiv, OptionWalk,
    ::testing::Values(
        OptionRow{"SThenDRunsAndDeletes", {"-S", "-D", "song.xpi"}, "SONG.MPI\n--\n", false},
        OptionRow{"DThenSOnlyConverts", {"-D", "-S", "song.xpi"}, "", true},
        OptionRow{"LowerSGoesToCompiler", {"-s", "song.xpi"}, "SONG.MPI\n-s\n--\n", true},
        OptionRow{"DxActsAsD", {"-Dx", "song.xpi"}, "SONG.MPI\n--\n", false},
        OptionRow{"SlashLowerDActsAsD", {"/d", "song.xpi"}, "SONG.MPI\n--\n", false},
        OptionRow{"SfooActsAsS", {"-Sfoo", "song.xpi"}, "", true},
        OptionRow{
            "OtherOptionsEachOneWord", {"song.xpi", "-x", "/y"}, "SONG.MPI\n-x\n/y\n--\n", true},
        OptionRow{
            "LoneDashAndSlashGoToCompiler", {"-", "song.xpi", "/"}, "SONG.MPI\n-\n/\n--\n", true}),
    row_name<OptionRow>);

TEST_F(Vodiv, LastOfLaterNamesIsSecondName) {
  Run r = run_vodiv({"a.upi", "b.upi", "c.upi"}, {{"a.upi", kPlainSource}});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.files, (Files{{"a.upi", kPlainSource}, {"A.MPI", kPlainIntermediate}}));
  EXPECT_EQ(zrk_log(), "A.MPI\nc.upi\n--\n");
}

struct SameNameRow {
  const char* name;
  std::string source;
  Files files;
};

class SameName : public Vodiv, public ::testing::WithParamInterface<SameNameRow> {};

TEST_P(SameName, IsRefusedBeforeAnythingIsOpened) {
  const SameNameRow& row = GetParam();
  Run r = run_vodiv({row.source}, row.files);
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err, k106);
  EXPECT_EQ(r.code, 106);
  EXPECT_EQ(r.files, row.files);
  EXPECT_EQ(zrk_log(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Vodiv, SameName,
    ::testing::Values(SameNameRow{"MissingMpi", "song.mpi", {}},
                      SameNameRow{"ExistingMixedCaseMzi", "Song.MZI", {{"Song.MZI", kPlainSource}}},
                      SameNameRow{"MissingMvi", "song.mvi", {}}),
    row_name<SameNameRow>);

TEST_F(Vodiv, MissingSourceIs103AndCreatesNothing) {
  Run r = run_vodiv({"song.upi"});
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err, k103);
  EXPECT_EQ(r.code, 103);
  EXPECT_EQ(r.files, Files{});
}

// Warnings, the compiler's status and its absence

const std::string kWarnSource = "'A l3 c\n";
const std::string kWarnIntermediate = "'A l3 c\r\n";

TEST_F(Vodiv, WarningsOnlyAndCleanCompileGive101AndDeleteWithD) {
  Run r = run_vodiv({"-D", "song.upi"}, {{"song.upi", kWarnSource}});
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err, warning_line("song.upi", 1) + "\n");
  EXPECT_EQ(r.code, 101);
  EXPECT_EQ(r.files, (Files{{"song.upi", kWarnSource}}));
  EXPECT_EQ(zrk_log(), "SONG.MPI\n--\n");
  EXPECT_EQ(zrk_copy(), kWarnIntermediate);
}

// Under a UTF-8 locale the tool's own texts come in UTF-8; the source bytes it
// quotes, and the intermediate file, stay exactly as they are.
TEST_F(Vodiv, Utf8LocaleWritesOwnTextsInUtf8) {
  SKIP_UNLESS_NATIVE_POSIX();
  const std::string source = "'A l3 ;\x82\xA0;\n'A {c}4\n";
  Run r = run_vodiv({"-S", "song.upi"}, {{"song.upi", source}}, {.env = {{"LC_ALL", "C.UTF-8"}}});
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(
      r.err,
      "song.upi    (00001)  Warning : "
      // カウント数が整数値ではありません
      "\xE3\x82\xAB\xE3\x82\xA6\xE3\x83\xB3\xE3\x83\x88\xE6\x95\xB0\xE3\x81\x8C\xE6\x95\xB4"
      "\xE6\x95\xB0\xE5\x80\xA4\xE3\x81\xA7\xE3\x81\xAF\xE3\x81\x82\xE3\x82\x8A\xE3\x81\xBE"
      "\xE3\x81\x9B\xE3\x82\x93\n"
      "song.upi    (00002)  Error 201\n "
      // {} 中の要素が足りません
      "{} \xE4\xB8\xAD\xE3\x81\xAE\xE8\xA6\x81\xE7\xB4\xA0\xE3\x81\x8C\xE8\xB6\xB3\xE3\x82\x8A"
      "\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\n\n"
      "'A {c}\n\xE2\x86\x92 4\n\n");
  EXPECT_EQ(r.code, 201);
  EXPECT_EQ(r.files, (Files{{"song.upi", source}, {"SONG.MPI", "'A l3 ;\x82\xA0;\r\n"}}));
}

TEST_F(Vodiv, Utf8LocaleWritesUsageInUtf8) {
  SKIP_UNLESS_NATIVE_POSIX();
  Run r = run_vodiv({"-?"}, {}, {.env = {{"LC_ALL", "C.UTF-8"}}});
  EXPECT_EQ(r.code, 0);
  // このヘルプ表示
  EXPECT_NE(r.out.find("         ? : \xE3\x81\x93\xE3\x81\xAE\xE3\x83\x98\xE3\x83\xAB\xE3\x83\x97"
                       "\xE8\xA1\xA8\xE7\xA4\xBA\n"),
            std::string::npos);
  // The same words in Shift_JIS are gone.
  EXPECT_EQ(r.out.find("\x82\xB1\x82\xCC\x83\x77\x83\x8B\x83\x76"), std::string::npos);
}

TEST_F(Vodiv, OnlyConvertingWithWarningsStillEndsInLineBreak) {
  Run r = run_vodiv({"-S", "song.upi"}, {{"song.upi", kWarnSource}});
  EXPECT_EQ(r.err, warning_line("song.upi", 1) + "\n");
  EXPECT_EQ(r.code, 101);
  EXPECT_EQ(r.files, (Files{{"song.upi", kWarnSource}, {"SONG.MPI", kWarnIntermediate}}));
  EXPECT_EQ(zrk_log(), "");
}

TEST_F(Vodiv, CompilerStatusIsExitCodeAndFileKeptEvenWithD) {
  Run r = run_vodiv({"-D", "song.upi"}, {{"song.upi", kPlainSource}},
                    {.env = {{"FAKE_ZRK_STATUS", "2"}}});
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.files, (Files{{"song.upi", kPlainSource}, {"SONG.MPI", kPlainIntermediate}}));
  EXPECT_EQ(zrk_log(), "SONG.MPI\n--\n");
}

TEST_F(Vodiv, NoCompilerOnPathIs255SilentlyAndFileKept) {
  const std::string source = "'A {ce}4\nc d\n";
  Run r = run_vodiv({"-D", "song.upi"}, {{"song.upi", source}}, {.path = "/nonexistent-vodiv-e2e"});
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 255);
  EXPECT_EQ(r.files, (Files{{"song.upi", source}, {"SONG.MPI", "'A c4_e1,1,7\r\nc d\r\n"}}));
}

// Sound-behaviour decisions

TEST_F(Vodiv, WarningIsNotResetByLaterCleanConstruct) {
  const std::string source = "'A l3 c\n'A l8 {ce}4\n";
  Run r = run_vodiv({"-S", "song.upi"}, {{"song.upi", source}});
  EXPECT_EQ(r.err, warning_line("song.upi", 1) + "\n");
  EXPECT_EQ(r.code, 101);
  EXPECT_EQ(r.files["SONG.MPI"], "'A l3 c\r\n'A l8 c4_e1,1,7\r\n");
}

TEST_F(Vodiv, LongLineIsOneLine) {
  const std::string notes(600, 'c');
  const std::string source = "'A " + notes + " {ce}4\n'A l3\n";
  Run r = run_vodiv({"-S", "song.upi"}, {{"song.upi", source}});
  EXPECT_EQ(r.err, warning_line("song.upi", 2) + "\n");
  EXPECT_EQ(r.code, 101);
  EXPECT_EQ(r.files["SONG.MPI"], "'A " + notes + " c4_e1,1,7\r\n'A l3\r\n");
}

TEST_F(Vodiv, DirectoryIsKeptAsTypedAndBaseNameIsFilePart) {
  const std::string source = "'A l3\n";
  Run r = run_vodiv({"dir/song.upi"}, {{"dir/song.upi", source}});
  EXPECT_EQ(r.err, warning_line("song.upi", 1) + "\n");
  EXPECT_EQ(r.code, 101);
  EXPECT_EQ(r.files,
            (Files{{"dir/", ""}, {"dir/song.upi", source}, {"dir/SONG.MPI", "'A l3\r\n"}}));
  EXPECT_EQ(zrk_log(), "dir/SONG.MPI\n--\n");
}

TEST_F(Vodiv, IntermediateLinkedToSourceIs106AndSourceUntouched) {
  make_link("SONG.MPI", "song.upi");
  Run r = run_vodiv({"song.upi"}, {{"song.upi", "'A {ce}4\n"}});
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err, k106);
  EXPECT_EQ(r.code, 106);
  EXPECT_EQ(r.files, (Files{{"song.upi", "'A {ce}4\n"}, {"SONG.MPI", "-> song.upi"}}));
  EXPECT_EQ(zrk_log(), "");
}

TEST_F(Vodiv, FailedWriteIs105AndCompilerNotRun) {
  SKIP_UNLESS_NATIVE_POSIX();
  if (!fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full here";
  }
  make_link("SONG.MPI", "/dev/full");
  Run r = run_vodiv({"song.upi"}, {{"song.upi", kPlainSource}});
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err, k105);
  EXPECT_EQ(r.code, 105);
  EXPECT_EQ(zrk_log(), "");
}

// More than a block: the first write fails while the conversion runs, and
// finishing the file finds the failure again. The loss is told once.
TEST_F(Vodiv, FailedWriteDuringConversionAndAtCloseIs105Once) {
  SKIP_UNLESS_NATIVE_POSIX();
  if (!fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full here";
  }
  make_link("SONG.MPI", "/dev/full");
  std::string source;
  while (source.size() < (3 << 20)) {
    source += "'A c d e f g {ce}4 l8 a b\n";
  }
  // Never reached: the conversion stops at the failed write.
  source += "'A C300\n";
  Run r = run_vodiv({"song.upi"}, {{"song.upi", source}});
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err, k105);
  EXPECT_EQ(r.code, 105);
  EXPECT_EQ(zrk_log(), "");
}

// Lines reach the disk in blocks, so the failed write of line 1 only shows
// when the file is closed, after line 2 has failed: the lost line still makes
// it 105, after the report of line 2.
TEST_F(Vodiv, FailedWriteFoundAfterALaterErrorIsStill105) {
  SKIP_UNLESS_NATIVE_POSIX();
  if (!fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full here";
  }
  make_link("SONG.MPI", "/dev/full");
  Run r = run_vodiv({"song.upi"}, {{"song.upi", "'A c\n'A C300\n"}});
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err,
            "song.upi    (00002)  Error 203\n " + k203 + "\n\n'A \n" + kRight + " C300\n\n" + k105);
  EXPECT_EQ(r.code, 105);
  EXPECT_EQ(zrk_log(), "");
}

// Linux's /proc/self/mem opens as a regular file and fails at the first
// read (nothing is mapped at address 0): a read error on a real file. The
// intermediate file of an earlier run is left as it was, and the compiler is
// not run.
TEST_F(Vodiv, ReadErrorIs103OnceAndCompilerNotRun) {
  SKIP_UNLESS_NATIVE_POSIX();
  if (!std::ifstream("/proc/self/mem").is_open()) {
    GTEST_SKIP() << "no readable /proc/self/mem here";
  }
  make_link("song.upi", "/proc/self/mem");
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "after an earlier run" : "first run");
    Files expected = {{"song.upi", "-> /proc/self/mem"}};
    if (earlier) {
      write_file(work() / "SONG.MPI", kPlainIntermediate);
      expected["SONG.MPI"] = kPlainIntermediate;
    }
    Run r = run_vodiv({"song.upi"});
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.err, k103);
    EXPECT_EQ(r.code, 103);
    EXPECT_EQ(r.files, expected);
  }
  EXPECT_EQ(zrk_log(), "");
}

TEST_F(Vodiv, DirectoryAsSourceIs103AndNoIntermediate) {
  make_dir("song.upi");
  Run r = run_vodiv({"song.upi"});
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err, k103);
  EXPECT_EQ(r.code, 103);
  EXPECT_EQ(r.files, (Files{{"song.upi/", ""}}));
  EXPECT_EQ(zrk_log(), "");
}

TEST_F(Vodiv, NulBytesAreOrdinary) {
  const std::string source = "'A c\0d {ce}4\n\0'A {eg}4\n"s;
  Run r = run_vodiv({"-S", "song.upi"}, {{"song.upi", source}});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.files["SONG.MPI"], "'A c\0d c4_e1,1,7\r\n\0'A e4_g1,1,5\r\n"s);
}

TEST_F(Vodiv, AbsolutePathIsFileName) {
  SKIP_UNLESS_NATIVE_POSIX();
  const std::string dir = fs::absolute(work()).string();
  Run r = run_vodiv({dir + "/song.upi"}, {{"song.upi", kPlainSource}});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.files, (Files{{"song.upi", kPlainSource}, {"SONG.MPI", kPlainIntermediate}}));
  EXPECT_EQ(zrk_log(), dir + "/SONG.MPI\n--\n");
}

TEST_F(Vodiv, BannerAndDiagnosticsComeBeforeCompilerOutput) {
  Run r = run_vodiv({"song.upi"}, {{"song.upi", "'A l3\n"}},
                    {.env = {{"FAKE_ZRK_SAY", "zrk speaking"}}, .one_pipe = true});
  EXPECT_EQ(r.out, kBanner + warning_line("song.upi", 1) + "\n" + "zrk speaking\n");
  EXPECT_EQ(r.code, 101);
}

TEST_F(Vodiv, CompilerKilledBySignalIs128PlusSignalAndFileKept) {
  SKIP_UNLESS_NATIVE_POSIX();
  Run r = run_vodiv({"-D", "song.upi"}, {{"song.upi", kPlainSource}},
                    {.env = {{"FAKE_ZRK_SIGNAL", "9"}}});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 137);
  EXPECT_EQ(r.files, (Files{{"song.upi", kPlainSource}, {"SONG.MPI", kPlainIntermediate}}));
  EXPECT_EQ(zrk_log(), "SONG.MPI\n--\n");
}

TEST_F(Vodiv, ExitCodeIs128PlusTheCompilersSignal) {
  SKIP_UNLESS_NATIVE_POSIX();
  const std::pair<const char*, int> cases[] = {{"15", 143}, {"1", 129}};  // SIGTERM, SIGHUP
  std::string log;
  for (const auto& [signal, code] : cases) {
    SCOPED_TRACE(signal);
    Run r = run_vodiv({"-D", "song.upi"}, {{"song.upi", kPlainSource}},
                      {.env = {{"FAKE_ZRK_SIGNAL", signal}}});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, code);
    EXPECT_EQ(r.files, (Files{{"song.upi", kPlainSource}, {"SONG.MPI", kPlainIntermediate}}));
    log += "SONG.MPI\n--\n";
    EXPECT_EQ(zrk_log(), log);
  }
}

// Faults of the host

// Takes the write permission from a directory while a test runs.
class ReadOnlyDirectory {
 public:
  explicit ReadOnlyDirectory(fs::path dir) : dir_(std::move(dir)) {
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  }
  ~ReadOnlyDirectory() { fs::permissions(dir_, fs::perms::owner_all); }
  ReadOnlyDirectory(const ReadOnlyDirectory&) = delete;
  ReadOnlyDirectory& operator=(const ReadOnlyDirectory&) = delete;

 private:
  fs::path dir_;
};

// Only root may write into a directory that is not writable; any other
// user, nobody among them, is refused.
bool writes_where_refused() {
  return geteuid() != 0 && access("/", W_OK) == 0;
}

TEST_F(Vodiv, ReadOnlyDirectoryIs104AndCompilerNotRun) {
  SKIP_UNLESS_NATIVE_POSIX();
  if (writes_where_refused()) {
    GTEST_SKIP() << "this user writes where it may not (a capability?)";
  }
  make_dir("ro");
  write_file(work() / "ro" / "song.upi", kPlainSource);
  give_to_runner(work() / "ro");
  ReadOnlyDirectory read_only(work() / "ro");
  Run r = run_vodiv({"-D", "ro/song.upi"}, {}, {.unprivileged = true});
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err, k104);
  EXPECT_EQ(r.code, 104);
  EXPECT_EQ(r.files, (Files{{"ro/", ""}, {"ro/song.upi", kPlainSource}}));
  EXPECT_EQ(zrk_log(), "");
}

// An intermediate file that may not be written is not replaced either.
TEST_F(Vodiv, ReadOnlyIntermediateIs104AndLeftAsItWas) {
  SKIP_UNLESS_NATIVE_POSIX();
  if (writes_where_refused()) {
    GTEST_SKIP() << "this user writes where it may not (a capability?)";
  }
  const std::string previous = "'A previous\r\n";
  write_file(work() / "song.upi", kPlainSource);
  write_file(work() / "SONG.MPI", previous);
  fs::permissions(work() / "SONG.MPI",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  give_to_runner(work());
  Run r = run_vodiv({"-D", "song.upi"}, {}, {.unprivileged = true});
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err, k104);
  EXPECT_EQ(r.code, 104);
  EXPECT_EQ(r.files, (Files{{"song.upi", kPlainSource}, {"SONG.MPI", previous}}));
  EXPECT_EQ(zrk_log(), "");
}

// Where the intermediate file may be written but not replaced: a directory
// that takes no new file, or a sticky one (as /tmp) whose name is another
// user's.
enum class Folder : uint8_t { READ_ONLY, STICKY };
// What lies at the name: a file, a second name of other.txt, or a symbolic
// link to it; other.txt is the runner's own or another user's.
enum class AtName : uint8_t { FILE, HARD_LINK, LINK_TO_OWN, LINK_TO_FOREIGN };

struct InPlaceRow {
  const char* name;
  Folder folder;
  AtName at_name;
  int code;
  bool write_fails = false;  // a file size limit below the text
};

class InPlace : public Vodiv, public ::testing::WithParamInterface<InPlaceRow> {
 protected:
  // The folder d/ with song.upi and SONG.MPI (or a link there), and
  // other.txt beside it; the run's temporary files go to staging/.
  void make_folder(const InPlaceRow& row) {
    make_dir("d");
    write_file(work() / "d" / "song.upi", source_);
    write_file(work() / "other.txt", kPrecious);
    const fs::path name = work() / "d" / "SONG.MPI";
    if (row.at_name == AtName::FILE) {
      write_file(name, kPrevious);
    } else if (row.at_name == AtName::HARD_LINK) {
      fs::create_hard_link(work() / "other.txt", name);
    } else {
      fs::create_symlink("../other.txt", name);
    }
    fs::create_directory(root() / "staging");
    fs::permissions(root() / "staging", fs::perms::all);
    fs::permissions(work() / "other.txt", fs::perms::owner_read | fs::perms::owner_write |
                                              fs::perms::group_read | fs::perms::group_write |
                                              fs::perms::others_read | fs::perms::others_write);
    if (row.folder == Folder::READ_ONLY) {
      give_to_runner(work());
    } else {
      // Root's folder, and root's files in it, which nobody may write.
      fs::permissions(work() / "d", fs::perms::all | fs::perms::sticky_bit);
      fs::permissions(name, fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                                ~fs::perms::others_exec);
      give_to_runner(root() / "staging");
      if (row.at_name == AtName::LINK_TO_OWN) {
        give_to_runner(work() / "other.txt");
      }
    }
  }

  // What the folder holds when the run leaves it alone.
  Files untouched(const InPlaceRow& row) const {
    Files files = {{"d/", ""}, {"d/song.upi", source_}, {"other.txt", kPrecious}};
    files["d/SONG.MPI"] = row.at_name == AtName::FILE        ? kPrevious
                          : row.at_name == AtName::HARD_LINK ? kPrecious
                                                             : "-> ../other.txt";
    return files;
  }

  std::string source_ = "'A c\n" + std::string(200'000, ';') + "\n";
  const std::string kPrevious = "'A previous, and longer\r\n";
  const std::string kPrecious = "PRECIOUS\n";
};

// The file is written in place only when it is the one file at the name,
// and its old text is lost only once the new one is whole: a link is
// refused, since writing it would write another file, and a failed write
// leaves the old text. Nothing is left in the temporary directory.
TEST_P(InPlace, WritesOnlyTheFileAtTheNameAndOnlyOnceTheTextIsWhole) {
  SKIP_UNLESS_NATIVE_POSIX();
  const InPlaceRow& row = GetParam();
  if (geteuid() != 0 && row.folder == Folder::STICKY) {
    GTEST_SKIP() << "files of another user need root to make";
  }
  if (writes_where_refused()) {
    GTEST_SKIP() << "this user writes where it may not (a capability?)";
  }
  make_folder(row);
  std::optional<ReadOnlyDirectory> read_only;
  if (row.folder == Folder::READ_ONLY) {
    read_only.emplace(work() / "d");
  }
  Run r = run_vodiv({"-S", "d/song.upi"}, {},
                    {.env = {{"TMPDIR", (root() / "staging").string()}},
                     .unprivileged = true,
                     .file_size_limit = row.write_fails ? rlim_t{64 << 10} : 0});
  EXPECT_EQ(r.code, row.code);
  Files expected = untouched(row);
  if (row.code == 0) {
    expected["d/SONG.MPI"] = "'A c\r\n" + std::string(200'000, ';') + "\r\n";
    EXPECT_EQ(r.err, "");
  } else {
    EXPECT_EQ(r.err, row.code == 104 ? k104 : k105);
  }
  EXPECT_TRUE(r.files == expected) << ::testing::PrintToString(r.files).substr(0, 400);
  EXPECT_EQ(list_files(root() / "staging"), Files{});
}

INSTANTIATE_TEST_SUITE_P(
    Vodiv, InPlace,
    ::testing::Values(
        InPlaceRow{"ReadOnlyFolderFile", Folder::READ_ONLY, AtName::FILE, 0},
        InPlaceRow{"ReadOnlyFolderFailedWrite", Folder::READ_ONLY, AtName::FILE, 105, true},
        InPlaceRow{"ReadOnlyFolderHardLink", Folder::READ_ONLY, AtName::HARD_LINK, 104},
        InPlaceRow{"ReadOnlyFolderSymbolicLink", Folder::READ_ONLY, AtName::LINK_TO_OWN, 104},
        InPlaceRow{"StickyFolderFile", Folder::STICKY, AtName::FILE, 0},
        InPlaceRow{"StickyFolderFailedWrite", Folder::STICKY, AtName::FILE, 105, true},
        InPlaceRow{"StickyFolderHardLink", Folder::STICKY, AtName::HARD_LINK, 104},
        InPlaceRow{"StickyFolderLinkToForeignFile", Folder::STICKY, AtName::LINK_TO_FOREIGN, 104},
        InPlaceRow{"StickyFolderLinkToOwnFile", Folder::STICKY, AtName::LINK_TO_OWN, 104}),
    row_name<InPlaceRow>);

struct ModeRow {
  const char* name;
  std::optional<fs::perms> before;  // the file there, none for a new name
  bool nobodys;                     // that file is nobody's
  mode_t umask;
  fs::perms after;
};

class ReplacedMode : public Vodiv, public ::testing::WithParamInterface<ModeRow> {};

// The new file takes the permissions of the one it replaces, and as root
// its owner and group too, so that the owner's next run may still replace
// it; a new name gets rw-rw-rw- less the umask.
TEST_P(ReplacedMode, IsTheOldFilesOrTheUmasks) {
  SKIP_UNLESS_NATIVE_POSIX();
  const ModeRow& row = GetParam();
  if (row.nobodys && geteuid() != 0) {
    GTEST_SKIP() << "a file of another user needs root to make";
  }
  write_file(work() / "song.upi", kPlainSource);
  struct stat before = {};
  if (row.before) {
    write_file(work() / "SONG.MPI", "'A previous\r\n");
    fs::permissions(work() / "SONG.MPI", *row.before);
    if (row.nobodys) {
      give_to_runner(work() / "SONG.MPI");
    }
    ASSERT_EQ(stat((work() / "SONG.MPI").c_str(), &before), 0);
  }
  const mode_t kept = umask(row.umask);
  Run r = run_vodiv({"-S", "song.upi"});
  umask(kept);
  EXPECT_EQ(r.code, 0) << r.err;
  struct stat after = {};
  ASSERT_EQ(stat((work() / "SONG.MPI").c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, static_cast<mode_t>(row.after));
  if (row.before) {
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
  }
  if (row.nobodys) {
    // Still nobody's own, so nobody's next run replaces it.
    Run next = run_vodiv({"-S", "song.upi"}, {}, {.unprivileged = true});
    EXPECT_EQ(next.code, 0) << next.err;
  }
}

constexpr fs::perms kOwnerReadWrite = fs::perms::owner_read | fs::perms::owner_write;

INSTANTIATE_TEST_SUITE_P(Vodiv, ReplacedMode,
                         ::testing::Values(ModeRow{"OwnerOnlyUnderUmask022", kOwnerReadWrite, false,
                                                   022, kOwnerReadWrite},
                                           ModeRow{"GroupReadUnderUmask000",
                                                   kOwnerReadWrite | fs::perms::group_read, false,
                                                   0, kOwnerReadWrite | fs::perms::group_read},
                                           ModeRow{"AnotherUsersFileReplacedByRoot",
                                                   kOwnerReadWrite, true, 022, kOwnerReadWrite},
                                           ModeRow{"NewNameUnderUmask027", std::nullopt, false, 027,
                                                   kOwnerReadWrite | fs::perms::group_read}),
                         row_name<ModeRow>);

struct LinkRow {
  const char* name;
  bool symbolic;
  const char* target;  // made with PRECIOUS in it unless it ends in "missing"
};

class LinkAtIntermediate : public Vodiv, public ::testing::WithParamInterface<LinkRow> {};

// A link in place of the intermediate file is replaced by the new file, as
// a compiler's -o replaces its output: the file it led to is not written.
TEST_P(LinkAtIntermediate, IsReplacedAndItsTargetKept) {
  const LinkRow& row = GetParam();
  const std::string target = row.target;
  Files expected = {{"song.upi", kPlainSource}, {"SONG.MPI", kPlainIntermediate}};
  if (!target.ends_with("missing")) {
    write_file(work() / target, "PRECIOUS\n");
    expected[target] = "PRECIOUS\n";
  }
  if (row.symbolic) {
    make_link("SONG.MPI", target);
  } else {
    fs::create_hard_link(work() / target, work() / "SONG.MPI");
  }
  Run r = run_vodiv({"song.upi"}, {{"song.upi", kPlainSource}});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.files, expected);
  EXPECT_EQ(zrk_copy(), kPlainIntermediate);
}

INSTANTIATE_TEST_SUITE_P(Vodiv, LinkAtIntermediate,
                         ::testing::Values(LinkRow{"HardLink", false, "other.txt"},
                                           LinkRow{"SymbolicLink", true, "other.txt"},
                                           LinkRow{"SymbolicLinkToNothing", true, "missing"}),
                         row_name<LinkRow>);

// The same failure for every user, root included.
TEST_F(Vodiv, DirectoryInPlaceOfIntermediateIs104AndCompilerNotRun) {
  make_dir("SONG.MPI");
  Run r = run_vodiv({"-D", "song.upi"}, {{"song.upi", kPlainSource}});
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err, k104);
  EXPECT_EQ(r.code, 104);
  EXPECT_EQ(r.files, (Files{{"song.upi", kPlainSource}, {"SONG.MPI/", ""}}));
  EXPECT_EQ(zrk_log(), "");
}

// Names in a Japanese locale

struct JapaneseNameRow {
  const char* name;
  std::string source;        // in UTF-8, as the files are named here
  std::string intermediate;  // likewise
};

class JapaneseName : public Vodiv, public ::testing::WithParamInterface<JapaneseNameRow> {};

// A name typed in a Japanese locale. Under Windows it reaches the tool in
// code page 932, where the second byte of a character may be a letter or a
// backslash; elsewhere it is UTF-8, whose bytes are all above ASCII. Either
// way the intermediate file's name keeps every character whole.
TEST_P(JapaneseName, KeepsItsCharactersWhole) {
  const JapaneseNameRow& row = GetParam();
  const fs::path locales = root() / "locales";
  fs::create_directory(locales);
  const std::string make_locale = "localedef --no-warnings=ascii -f UTF-8 -i ja_JP '" +
                                  (locales / "ja_JP.UTF-8").string() + "' >/dev/null 2>&1";
  if (std::system(make_locale.c_str()) == -1 || !fs::exists(locales / "ja_JP.UTF-8")) {
    GTEST_SKIP() << "localedef could not make a Japanese locale here";
  }
  Run r = run_vodiv({row.source}, {{row.source, kPlainSource}},
                    {.env = {{"LOCPATH", locales.string()}, {"LC_ALL", "ja_JP.UTF-8"}}});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.files, (Files{{row.source, kPlainSource}, {row.intermediate, kPlainIntermediate}}));
  EXPECT_EQ(zrk_copy(), kPlainIntermediate);
}

// ツ is 83 63 in code page 932, 表 is 95 5C.
INSTANTIATE_TEST_SUITE_P(Vodiv, JapaneseName,
                         ::testing::Values(JapaneseNameRow{"SecondByteIsALetter",
                                                           "\xe3\x83\x84.upi", "\xe3\x83\x84.MPI"},
                                           JapaneseNameRow{"SecondByteIsABackslash",
                                                           "ab\xe8\xa1\xa8"
                                                           "cd.upi",
                                                           "AB\xe8\xa1\xa8"
                                                           "CD.MPI"}),
                         row_name<JapaneseNameRow>);

// Huge and hostile input

// Deterministic pseudo-random bytes (xorshift64), leaving out the bytes of `left_out`.
std::string junk(size_t size, std::string_view left_out) {
  std::string bytes;
  bytes.reserve(size);
  uint64_t state = 0x9E3779B97F4A7C15u;
  while (bytes.size() < size) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    for (int i = 0; i < 8 && bytes.size() < size; ++i) {
      const char c = static_cast<char>(state >> (8 * i));
      if (left_out.find(c) == std::string_view::npos) {
        bytes.push_back(c);
      }
    }
  }
  return bytes;
}

// The text as text mode reads and writes it: CR dropped, LF written as CR LF.
std::string text_mode_copy(std::string_view source) {
  std::string copy;
  copy.reserve(source.size() + source.size() / 64);
  for (char c : source) {
    if (c == '\n') {
      copy += "\r\n";
    } else if (c != '\r') {
      copy.push_back(c);
    }
  }
  return copy;
}

size_t longest_line(std::string_view text) {
  size_t longest = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = std::min(text.find('\n', start), text.size());
    longest = std::max(longest, end - start);
    start = end + 1;
  }
  return longest;
}

TEST_F(Vodiv, FiftyMegabyteLineIsConvertedAsOneLine) {
  std::string notes = "c8d8e8f8 ";
  while (notes.size() < (50 << 20)) {
    notes += notes;
  }
  notes.resize((50 << 20) / 9 * 9);
  // The construct and the l command at the very end are still inside the part.
  Run r = run_vodiv({"-S", "song.upi"}, {{"song.upi", "'A " + notes + "{ce}4 l3\n"}});
  EXPECT_EQ(r.err, warning_line("song.upi", 1) + "\n");
  EXPECT_EQ(r.code, 101);
  EXPECT_TRUE(r.files["SONG.MPI"] == "'A " + notes + "c4_e1,1,7 l3\r\n")
      << "the intermediate file has " << r.files["SONG.MPI"].size() << " bytes";
}

// Without apostrophes no part begins, so every byte is copied; without
// Ctrl-Z the text runs to the end of the file. The tool holds a fixed number
// of blocks of whole lines at a time, and these lines are a few kilobytes
// long: 48 MB of them may not cost more than the first 12 MiB, a run large
// enough to be converted by all its threads too, and a fifth of that (or
// 4 MiB, the larger). How many blocks are in flight at the peak depends on
// how the threads happen to be scheduled, which moves the peak of the same
// run by up to 2 MiB on a busy machine; holding on to a ninth of the 36 MB
// more would still show.
TEST_F(Vodiv, BinaryJunkIsCopiedInTheMemoryOfItsLongestLine) {
  SKIP_UNLESS_NATIVE_POSIX();
  const std::string source = junk(48 << 20, "'\x1a");
  ASSERT_LT(longest_line(source), 16u << 10);
  Run prefix = run_vodiv({"-S", "prefix.upi"}, {{"prefix.upi", source.substr(0, 12 << 20)}},
                         {.measure_memory = true});
  Run r = run_vodiv({"-S", "song.upi"}, {{"song.upi", source}}, {.measure_memory = true});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.files["SONG.MPI"] == text_mode_copy(source))
      << "the intermediate file has " << r.files["SONG.MPI"].size() << " bytes";
  EXPECT_EQ(prefix.code, 0);
  ASSERT_GT(prefix.peak_rss_kb, 0);
  ASSERT_GT(r.peak_rss_kb, 0);
  EXPECT_LT(r.peak_rss_kb - prefix.peak_rss_kb, std::max<long>(4 << 10, prefix.peak_rss_kb / 5))
      << "peak " << r.peak_rss_kb << " KB for 48 MB, " << prefix.peak_rss_kb << " KB for 12 MiB";
}

size_t count_of(std::string_view text, std::string_view piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string_view::npos;
       at = text.find(piece, at + piece.size())) {
    ++count;
  }
  return count;
}

// Any bytes but Ctrl-Z: the conversion ends in a report for some line, or
// converts everything. After a report the intermediate file holds exactly
// what the lines before that one give on their own.
TEST_F(Vodiv, BinaryJunkEndsInAReportOrAWholeConversion) {
  const std::string source = junk(20 << 20, "\x1a");
  Run r = run_vodiv({"-S", "song.upi"}, {{"song.upi", source}});
  ASSERT_LT(r.code, 1000) << "vodiv was killed by signal " << r.code - 1000;
  const std::string written = r.files["SONG.MPI"];
  if (r.code == 0 || r.code == 101) {
    EXPECT_EQ(count_of(written, "\r\n"), count_of(source, "\n"));
    return;
  }
  ASSERT_GE(r.code, 200);
  ASSERT_LE(r.code, 211);
  const size_t failing = count_of(written, "\r\n") + 1;
  char header[64];
  std::snprintf(header, sizeof header, "song.upi    (%05zu)  Error ", failing);
  const size_t report = r.err.find(header);
  ASSERT_NE(report, std::string::npos) << r.err.substr(0, 200);
  // Only warning lines come before the report.
  EXPECT_EQ(count_of(r.err.substr(0, report), "\n"),
            count_of(r.err.substr(0, report), "  Warning : "));
  EXPECT_NE(r.err.find(header + std::to_string(r.code) + "\n", report), std::string::npos);

  size_t end = 0;
  for (size_t line = 1; line < failing; ++line) {
    end = source.find('\n', end) + 1;
  }
  Run before = run_vodiv({"-S", "before.upi"}, {{"before.upi", source.substr(0, end)}});
  EXPECT_TRUE(before.code == 0 || before.code == 101) << before.code;
  EXPECT_TRUE(before.files["BEFORE.MPI"] == written);
}

TEST_F(Vodiv, WordsReachCompilerIntactAndNoShellRuns) {
  Run r = run_vodiv({"song.upi", "my song.txt", "-o out file", "-x;touch pwned1",
                     "-$(touch pwned2)", "-`touch pwned3`", "-a|b>c", "-'q' \"r\"", "-*"},
                    {{"song.upi", kPlainSource}});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.files, (Files{{"song.upi", kPlainSource}, {"SONG.MPI", kPlainIntermediate}}));
  EXPECT_EQ(zrk_log(),
            "SONG.MPI\nmy song.txt\n-o out file\n-x;touch pwned1\n-$(touch pwned2)\n"
            "-`touch pwned3`\n-a|b>c\n-'q' \"r\"\n-*\n--\n");
}

TEST_F(Vodiv, CompilerInCurrentDirectoryIsNotRun) {
  SKIP_UNLESS_NATIVE_POSIX();
  const fs::path fake = fs::path(fake_dir()) / "zrk";
  fs::copy_file(fake, work() / "zrk");
  fs::permissions(work() / "zrk", fs::perms::owner_all);
  // The second PATH has an empty entry, which shells take for the current directory.
  for (const std::string path : {"/nonexistent-vodiv-e2e", "/nonexistent-vodiv-e2e::"}) {
    SCOPED_TRACE("PATH=" + path);
    Run r = run_vodiv({"song.upi"}, {{"song.upi", kPlainSource}}, {.path = path});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.files, (Files{{"song.upi", kPlainSource},
                              {"SONG.MPI", kPlainIntermediate},
                              {"zrk", read_file(fake)}}));
    EXPECT_EQ(zrk_log(), "");
  }
}

// Conversion, compared byte for byte

struct ConversionRow {
  const char* name;
  std::string source;
  std::string intermediate;
};

class Conversion : public Vodiv, public ::testing::WithParamInterface<ConversionRow> {};

TEST_P(Conversion, WritesIntermediateExactly) {
  const ConversionRow& row = GetParam();
  Run r = run_vodiv({"-S", "song.upi"}, {{"song.upi", row.source}});
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.files, (Files{{"song.upi", row.source}, {"SONG.MPI", row.intermediate}}));
}

// Text mode: carriage returns are dropped, Ctrl-Z ends the text, a line feed
// becomes CR LF, and a last line without one stays without.
INSTANTIATE_TEST_SUITE_P(
    TextMode, Conversion,
    ::testing::Values(
        ConversionRow{"CrLfAndLoneCr", "'A c\r\nd\re\n", "'A c\r\nde\r\n"},
        ConversionRow{"CrInsideConstructIsDropped", "'A {ce}\r4\n", "'A c4_e1,1,7\r\n"},
        ConversionRow{"CtrlZEndsText", "'A c\nf\x1ag h\n", "'A c\r\nf"},
        ConversionRow{"LastLineWithoutLineFeed", "'A c\n'A {ce}4", "'A c\r\n'A c4_e1,1,7"}),
    row_name<ConversionRow>);

INSTANTIATE_TEST_SUITE_P(
    Songs, Conversion,
    ::testing::Values(
        // Whole-note count 128 throughout; the f sharp of line 1 lasts for the file.
        ConversionRow{"DefaultCounts",
                      "'A {+f}l8 {fg}\n"
                      "'A {ce}4{eg}4 l8\n"
                      "'A {ce}\n"
                      "'C {ce<}4 {cde<}4 {c>+eg}#32\n"
                      "'A {ce}4,10,5 {ceg}4,2,3 {cdefgab}4\n"
                      "'E {ce}4 {c-e}4\n"
                      "'A {c>e}4 {ce}4. {ce}$10\n",
                      "'A {+f}l8 f_g1,1,4\r\n"
                      "'A c4_e1,1,7e4_g1,1,5 l8\r\n"
                      "'A c_e1,1,14\r\n"
                      "'C c4_e1,1,7< c#11d#10e#11< c#8>+#8e#8g#8\r\n"
                      "'A c4_e10,5,51 c#11e#10g#11,2,3 c#5d#4e#5f#4g#5a#4b#5\r\n"
                      "'E c4_e1,1,26 c-4_e1,1,17\r\n"
                      "'A c4_>e1,1,26 c4._e1,1,5 c16_e1,1,29\r\n"},
        // C96, strings over two lines, comments, a period part with a key signature.
        ConversionRow{"MixedSong",
                      "; demo song ;\n"
                      "'\"Title {ce}4 \"\n"
                      "'A C96 l8 {ce}4 ;{cd}4; {ceg}\n"
                      "'D {+f} {fg}4,2\n"
                      "'B {ce<}4 {cde<}4 {c>+eg}#32 'x {ce}4\n"
                      "'\"multi {ce}\n"
                      "line {eg} \\\" still\"'A {eg}8.\n"
                      "{ce}4 top {{ce}}\n"
                      "'A {{ce}}4 {ce}4;x{cd};\n",
                      "; demo song ;\r\n"
                      "'\"Title {ce}4 \"\r\n"
                      "'A C96 l8 c4_e1,1,9 ;{cd}4; c#4e#4g#4\r\n"
                      "'D {+f} f4_g2,1,7\r\n"
                      "'B c4_e1,1,9< c#8d#8e#8< c#8>+#8e#8g#8 'x {ce}4\r\n"
                      "'\"multi {ce}\r\n"
                      "line {eg} \\\" still\"'A e8._g1,1,9\r\n"
                      "{ce}4 top {{ce}}\r\n"
                      "'A {{ce}}4 c4_e1,1,9;x{cd};\r\n"}),
    row_name<ConversionRow>);

// Complete error reports

// Lines that come before the failing one, and what they turn into.
std::string lines_before(int count) {
  std::string text = "'A {ce}4 ;x;\n";
  for (int i = 1; i < count; ++i) {
    text += "c d e\n";
  }
  return text;
}
std::string converted_before(int count) {
  std::string text = "'A c4_e1,1,7 ;x;\r\n";
  for (int i = 1; i < count; ++i) {
    text += "c d e\r\n";
  }
  return text;
}

struct ReportRow {
  const char* name;
  int line;  // of the failing line
  std::string failing_line;
  int code;
  std::string err;
};

class ErrorReport : public Vodiv, public ::testing::WithParamInterface<ReportRow> {};

TEST_P(ErrorReport, IsExactAndKeepsOnlyEarlierLines) {
  const ReportRow& row = GetParam();
  const std::string source = lines_before(row.line - 1) + row.failing_line;
  Run r = run_vodiv({"SONG.MML"}, {{"SONG.MML", source}});
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err, row.err);
  EXPECT_EQ(r.code, row.code);
  EXPECT_EQ(r.files, (Files{{"SONG.MML", source}, {"SONG.MVI", converted_before(row.line - 1)}}));
  EXPECT_EQ(zrk_log(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Vodiv, ErrorReport,
    ::testing::Values(
        ReportRow{"CountOver255", 3, "'A l8 C300 c\n", 203,
                  "SONG.MML    (00003)  Error 203\n " + k203 + "\n\n" + "'A l8 " + "\n" + kRight +
                      " C300 c\n" + "\n"},
        ReportRow{"StrayByteInBody", 12, "'A {ce x}\n", 200,
                  "SONG.MML    (00012)  Error 200\n " + k200 + "\n\n" + "'A {ce" + "\n" + kRight +
                      "  x}\n" + "\n"},
        ReportRow{"DelayField", 3, "'A {ce}4,40\n", 207,
                  "SONG.MML    (00003)  Error 207\n " + k207 + "\n\n" + "'A {ce}4," + "\n" +
                      kRight + " 40\n" + "\n"},
        ReportRow{"RateTooLarge", 5, "'A {c>>c}16 d\n", 209,
                  "SONG.MML    (00005)  Error 209\n " + k209 + "\n\n" + "'A {c>>c}16" + kLeft +
                      "\n" + "   " + " d\n" + "\n"},
        ReportRow{"NoRoomForBend", 5, "'A {ce}#1 d\n", 207,
                  "SONG.MML    (00005)  Error 207\n " + k207 + "\n\n" + "'A {ce}#1 " + kLeft +
                      "\n" + "   " + "d\n" + "\n"},
        ReportRow{"SharesBelowOne", 5, "'A {cdef}#3 d\n", 210,
                  "SONG.MML    (00005)  Error 210\n " + k210 + "\n\n" + "'A {cdef}#3" + kLeft +
                      "\n" + "   " + " d\n" + "\n"},
        // An unclosed body on a last line without a line feed fails at the end of the line.
        ReportRow{"UnclosedBodyAtEndOfText", 5, "'A {ce", 200,
                  "SONG.MML    (00005)  Error 200\n " + k200 + "\n\n" + "'A {ce" + "\n" + kRight +
                      " " + "\n"}),
    row_name<ReportRow>);

}  // namespace
