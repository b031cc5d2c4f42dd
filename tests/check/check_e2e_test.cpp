// Runs the real vodiv-check (and vodiv, and Vim) in a fresh directory, with
// the fake zrk first on PATH, and compares standard output, standard error,
// the exit code and the files left behind, byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/run_program.h"
#include "support/sanitizer.h"
#include "support/work_files.h"

namespace {

using namespace vodiv;  // the shared test helpers of work_files.h and run_program.h

namespace fs = std::filesystem;

// Each setting replaces the harness's own; none unsets the variable.
using Settings = std::vector<std::pair<std::string, std::optional<std::string>>>;

// A fixture that gives a test its own scratch root and runs a real program inside it. The tree
// under work_ is what the program sees and what the tests list afterwards. The log of the fake zrk
// lies one level up, in root_, so it doesn't show in that listing. The setters for input, output
// and memory only store state. run() turns this state and the arguments into a command, and
// redirect_output() applies it in the child. What a setter stored stays in force for later runs of
// the same test, so it must be called before the run it is meant for, and again to change it.
class Check : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = make_scratch_directory("vodiv-check-e2e");
    // The fatal assertion stops the set-up here, because an empty root_ would make work_ a
    // relative path in the directory the tests were started from.
    ASSERT_FALSE(root_.empty());
    work_ = root_ / "work";
    fs::create_directory(work_);
  }

  void TearDown() override { remove_scratch_directory(root_); }

  // A name that ends in a slash makes a directory and its content is ignored. Anything else is
  // written as a file with exactly the bytes given, so line ends and Shift_JIS text reach the
  // program unchanged.
  void add_files(const Files& files) {
    for (const auto& [name, content] : files) {
      if (name.ends_with('/')) {
        fs::create_directories(work_ / name);
      } else {
        write_file(work_ / name, content);
      }
    }
  }

  // The log lives in root_, where FAKE_ZRK_LOG points the fake compiler. Tests compare it with an
  // empty string to show that no compile took place.
  std::string zrk_log() const { return read_file(root_ / "zrk.log"); }

  // Runs the program in the work directory under LC_ALL=C, and kills it if
  // it has not ended within the time allowed.
  Outcome run(const std::string& program, const std::vector<std::string>& args,
              const Settings& settings = {}, int seconds = 60) {
    // The inherited PATH and locale are left out here and set anew below. Otherwise the language
    // of the machine that runs the tests could change the messages, which are compared byte for
    // byte.
    Command command{{program}, environment_without({"PATH=", "LC_", "LANG"}), work_, seconds, {}};
    command.words.insert(command.words.end(), args.begin(), args.end());
    std::vector<std::string>& env = command.env;
    env.push_back("LC_ALL=C");
    const char* path = std::getenv("PATH");
    // The order decides which program is found by name: the fake zrk comes before any real one,
    // then the directory of the vodiv-check under test, then the inherited path for the system's
    // tools.
    env.push_back(std::string("PATH=") + FAKE_ZRK_DIR + ":" +
                  fs::path(VODIV_CHECK_BINARY).parent_path().string() + ":" +
                  (path != nullptr ? path : "/usr/bin:/bin"));
    env.push_back("FAKE_ZRK_LOG=" + (root_ / "zrk.log").string());
    // Settings are applied after the defaults above, so they win over LC_ALL=C as well. The old
    // entry is erased first because two entries of one name would leave it open which one counts.
    // With no value the name stays erased: {"LC_ALL", std::nullopt} lets LANG decide. The equals
    // sign in the prefix keeps LANG from also erasing LANGUAGE.
    for (const auto& setting : settings) {
      const std::string prefix = setting.first + "=";
      std::erase_if(env, [&](const std::string& entry) { return entry.starts_with(prefix); });
      if (setting.second) {
        env.push_back(prefix + *setting.second);
      }
    }
    command.prepare = [this] { return redirect_output(); };
    // This asks whether bytes were given, not whether there are any, so feeding an empty string
    // still counts as input.
    command.input = fed_.has_value();
    const Outcome outcome = run_program(command, fed_.value_or(""));
    // These checks are not fatal ones, since a fatal assertion can't be used in a function that
    // returns a value. The caller gets the outcome even when the start failed or the time ran out.
    EXPECT_NE(outcome.code, -1) << "could not start " << program;
    EXPECT_FALSE(outcome.timed_out) << program << " did not end within " << seconds << " s";
    return outcome;
  }

  Outcome check(const std::vector<std::string>& args, const Settings& settings = {}) {
    return run(VODIV_CHECK_BINARY, args, settings);
  }

  const fs::path& work() const { return work_; }

  // Where the program's standard output goes; the pipe read into out by default.
  // BROKEN_PIPE: a pipe whose reader has gone, with SIGPIPE ignored, so that
  // every write is refused with EPIPE.
  enum class Output { PIPE, FULL_DEVICE, CLOSED, BROKEN_PIPE };
  void send_output_to(Output output) { output_ = output; }
  void limit_address_space(rlim_t bytes) { address_space_ = bytes; }
  // Standard input read from this file (or FIFO) instead of /dev/null.
  void input_from(const fs::path& path) { input_ = path; }
  // Standard input a pipe that takes these bytes and then ends.
  void feed_input(std::string bytes) { fed_ = std::move(bytes); }

 private:
  // In the child, before exec.
  bool redirect_output() const {
    // Opening a FIFO for reading blocks until a writer has it open too. A test that passes a FIFO
    // to input_from() must therefore have a feeder running by the time of the run.
    if (!input_.empty()) {
      const int input = open(input_.c_str(), O_RDONLY);
      if (input < 0 || dup2(input, 0) < 0) {
        return false;
      }
    }
    if (output_ == Output::FULL_DEVICE) {
      // Linux refuses every write to /dev/full with ENOSPC, which gives the tests a full disk
      // without filling one.
      const int full = open("/dev/full", O_WRONLY);
      if (full < 0 || dup2(full, 1) < 0) {
        return false;
      }
    } else if (output_ == Output::CLOSED) {
      close(1);
    } else if (output_ == Output::BROKEN_PIPE) {
      int ends[2];
      // An ignored signal stays ignored across exec, so the program gets EPIPE from its write
      // instead of being killed. The read end is closed before the program starts, which means
      // that even its first write finds no reader.
      if (signal(SIGPIPE, SIG_IGN) == SIG_ERR || pipe(ends) != 0 || close(ends[0]) != 0 ||
          dup2(ends[1], 1) < 0) {
        return false;
      }
    }
    // The limit comes last, after the descriptors are in place, and it carries over exec to the
    // program under test. Both the soft and the hard limit are set, so an unprivileged program
    // can't raise it again.
    const rlimit address_space{address_space_, address_space_};
    return address_space_ == RLIM_INFINITY || setrlimit(RLIMIT_AS, &address_space) == 0;
  }

  Output output_ = Output::PIPE;
  fs::path input_;
  std::optional<std::string> fed_;
  rlim_t address_space_ = RLIM_INFINITY;
  fs::path root_;
  fs::path work_;
};

const std::string kNotWhole = "the count is not a whole number: the length does not divide evenly";
const std::string kTryHelp = "Try 'vodiv-check --help' for more information.\n";

TEST_F(Check, SeveralFilesInOneRunWriteNothingAndRunNoCompiler) {
  const Files files = {
      {"warn.upi", "'A l3 c\n"},
      {"bad.upi", "; an error on each line\n'A {ce}4 C300\n'A {c}\n"},
      {"clean.upi", "'A {ce}4 {ceg}4\n"},
      {"dir.upi/", ""},
      {"DEMO.MPI", "'A {c}\n"},
  };
  add_files(files);
  const Outcome r =
      check({"warn.upi", "bad.upi", "missing.upi", "clean.upi", "dir.upi", "DEMO.MPI"});
  EXPECT_EQ(r.out, "warn.upi:1:4: warning: " + kNotWhole +
                       " [101]\n"
                       "bad.upi:2:10: error: the number is greater than 255 [203]\n"
                       "bad.upi:3:7: error: a brace needs at least two notes [201]\n"
                       "missing.upi: error: cannot open or read the source file [103]\n"
                       "dir.upi: error: cannot open or read the source file [103]\n"
                       "DEMO.MPI: error: the intermediate file would be the source file "
                       "itself [106]\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 2);
  // The listing must equal what was put in, directory included, so an intermediate file left
  // behind or a changed source fails here.
  EXPECT_EQ(list_files(work()), files);
  EXPECT_EQ(zrk_log(), "");
}

TEST_F(Check, ExitStatusTellsWarningsFromErrors) {
  add_files({{"warn.upi", "'A l3 c\n"}, {"clean.upi", "'A {ce}4\n"}, {"bad.upi", "'A {c}\n"}});
  EXPECT_EQ(check({"clean.upi"}).code, 0);
  EXPECT_EQ(check({"--explain", "clean.upi"}).code, 0);
  // The worst finding decides, wherever it stands: a clean file after the warning doesn't lower 1
  // to 0, and below a warning after the error doesn't lower 2 to 1. Explanations alone leave the
  // status at 0.
  EXPECT_EQ(check({"clean.upi", "warn.upi", "clean.upi"}).code, 1);
  EXPECT_EQ(check({"bad.upi", "warn.upi"}).code, 2);
  EXPECT_EQ(check({"warn.upi", "bad.upi"}).code, 2);
  EXPECT_EQ(check({"--format=html", "clean.upi"}).code, 0);
  EXPECT_EQ(check({"--format=html", "clean.upi", "warn.upi"}).code, 1);
  EXPECT_EQ(check({"--format=html", "warn.upi", "missing.upi"}).code, 2);
}

TEST_F(Check, ExplainsEveryConstructOfTheDemo) {
  add_files({{"demo.upi", read_file(VODIV_EXAMPLES "/demo.upi")}});
  const Outcome r = check({"--explain", "demo.upi"});
  const std::string bend = " semitones = ";
  // The divisions drop the remainder. For {ce}4.,10,5 a dotted quarter is 24 + 12 = 36 clocks, (36
  // - 10) / 5 gives 5 steps, and 200 / 5 + 1 = 41 is the rate. Steps of 41 thus cover 205 units,
  // enough for the 200 needed. For the seven notes 48 / 7 leaves 6 over, so six notes get 7 clocks
  // and one gets 6, which makes 48 again.
  EXPECT_EQ(r.out,
            "demo.upi:4:11: note: {ce}4 -> c4_e1,1,9 (96 / 4 = 24 clocks; 4 semitones = 200 units "
            "over (24 - delay 1) / speed 1 = 23 steps: rate 200 / 23 + 1 = 9)\n"
            "demo.upi:4:17: note: {ceg}4 -> c#8e#8g#8 (96 / 4 = 24 clocks shared by 3 notes: "
            "24 / 3 = 8 remainder 0; shares 8 8 8)\n"
            "demo.upi:4:24: note: {c>c}2,16,2 -> c2_>c16,2,38 (96 / 2 = 48 clocks; 12 semitones "
            "= 600 units over (48 - delay 16) / speed 2 = 16 steps: rate 600 / 16 + 1 = 38)\n"
            "demo.upi:5:9: note: {fg}4 -> f4_g1,1,3 (96 / 4 = 24 clocks; 1 semitone = 50 units "
            "over (24 - delay 1) / speed 1 = 23 steps: rate 50 / 23 + 1 = 3)\n"
            "demo.upi:5:15: note: {fga}4 -> f#8g#8a#8 (96 / 4 = 24 clocks shared by 3 notes: "
            "24 / 3 = 8 remainder 0; shares 8 8 8)\n"
            "demo.upi:5:43: note: {ce}4.,10,5 -> c4._e10,5,41 (96 / 4 = 24 clocks + 1 dot = 36 "
            "clocks; 4 semitones = 200 units over (36 - delay 10) / speed 5 = 5 steps: rate "
            "200 / 5 + 1 = 41)\n"
            "demo.upi:6:4: note: {ce}4 -> c4_e1,1,35 (96 / 4 = 24 clocks; tone periods 3816 - "
            "3029 = 787 over (24 - delay 1) / speed 1 = 23 steps: rate 787 / 23 + 1 = 35)\n"
            "demo.upi:6:10: note: {c-e}4 -> c-4_e1,1,23 (96 / 4 = 24 clocks; tone periods 2022 "
            "- 1514 = 508 over (24 - delay 1) / speed 1 = 23 steps: rate 508 / 23 + 1 = 23)\n"
            "demo.upi:6:17: note: {cdefgab}#48 -> c#7d#7e#7f#6g#7a#7b#7 (#48 = 48 clocks shared "
            "by 7 notes: 48 / 7 = 6 remainder 6; shares 7 7 7 6 7 7 7)\n"
            "demo.upi:7:7: note: {c<g} -> c_<g1,1,11 (default length 24 clocks; 5 semitones = "
            "250 units over (24 - delay 1) / speed 1 = 23 steps: rate 250 / 23 + 1 = 11)\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 0);
}

// The JSON records, put back into the source, give the very intermediate
// file that vodiv -S writes.
TEST_F(Check, JsonExpansionsRebuildTheIntermediateFileOfVodiv) {
  const std::string demo = read_file(VODIV_EXAMPLES "/demo.upi");
  add_files({{"demo.upi", demo}, {"bad.upi", "'A l3 {ce}4,0\n"}});
  const Outcome r = check({"--format=json", "--explain", "demo.upi", "bad.upi"});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> lines = split_lines(r.out);
  // Fatal, because the records are reached by index below: ten expansions from the demo come
  // first, then the warning and the error of bad.upi.
  ASSERT_EQ(lines.size(), 12u) << r.out;
  std::vector<nlohmann::json> records;
  for (const std::string& line : lines) {
    ASSERT_TRUE(nlohmann::json::accept(line)) << line;
    records.push_back(nlohmann::json::parse(line));
  }
  // The end columns are exclusive: l3 takes columns 4 and 5, so the end is 6. With no tab or wide
  // character before it, the byte columns are the same numbers.
  EXPECT_EQ(records[10], nlohmann::json::parse(
                             R"({"kind":"diagnostic","file":"bad.upi","line":1,)"
                             R"("column":4,"end_column":6,"byte_column":4,"byte_end_column":6,)"
                             R"("severity":"warning",)"
                             R"("code":101,"message":")" +
                             kNotWhole + "\"}"));
  EXPECT_EQ(records[11]["code"], 206);

  std::vector<std::string> source_lines = split_lines(demo);
  std::string rebuilt;
  size_t next = 0;
  for (size_t idx = 0; idx < source_lines.size(); ++idx) {
    // Counts the bytes of this source line already accounted for. For each record the text between
    // the last construct and this one is copied, then the expansion takes the construct's place,
    // and the rest of the line follows after the last record.
    size_t copied = 0;
    // Records carry lines from 1 while idx starts at 0. The bound of 10 keeps the two diagnostics
    // of bad.upi out of the demo. The loop relies on the records coming in source order: one out
    // of place would stop next short of 10, which the check after the loops reports.
    for (; next < 10 && records[next]["line"] == idx + 1; ++next) {
      const nlohmann::json& note = records[next];
      ASSERT_EQ(note["kind"], "expansion");
      // The byte columns are used, not the display columns, because substr counts bytes. A tab or
      // a Japanese character before the construct would make the two differ.
      const size_t column = note["byte_column"].get<size_t>() - 1;
      const size_t end_column = note["byte_end_column"].get<size_t>() - 1;
      EXPECT_EQ(source_lines[idx].substr(column, end_column - column), note["source"]);
      rebuilt +=
          source_lines[idx].substr(copied, column - copied) + note["expansion"].get<std::string>();
      copied = end_column;
    }
    // The intermediate file has CRLF line ends, so they are put back here after the lines were
    // split.
    rebuilt += source_lines[idx].substr(copied) + "\r\n";
  }
  EXPECT_EQ(next, 10u);

  const Outcome converted = run(VODIV_BINARY, {"-S", "demo.upi"});
  EXPECT_EQ(converted.code, 0);
  // The rebuilt text is held against both the file vodiv has just written and a stored copy. The
  // stored copy also catches a mistake that both programs might make in the same way.
  EXPECT_EQ(rebuilt, read_file(work() / "DEMO.MPI"));
  EXPECT_EQ(rebuilt, read_file(VODIV_EXAMPLES "/DEMO.MPI.expected"));
}

// --first-error reports what vodiv reports, line for line and code for code;
// without it every line's error is reported, and --max-errors counts them.
TEST_F(Check, FirstErrorIsWhereVodivStops) {
  const std::string song =
      "'A C96 {ce}4\n"
      "'A {c+ d} l8\n"   // 200 and 201: one error
      "'A l3 {ce}300\n"  // 96 / 300: a warning, then 204
      "'A {ceg}4\n"
      "'A l#256\n";
  add_files({{"song.upi", song}});
  const Outcome vodiv = run(VODIV_BINARY, {"-S", "song.upi"});
  const Outcome first = check({"--first-error", "song.upi"});
  // vodiv's headers, as line:code, against vodiv-check's records.
  std::vector<std::string> reported;
  for (const std::string& line : split_lines(vodiv.err)) {
    const size_t open = line.find("(000");
    const size_t code = line.rfind(' ');
    if (open != std::string::npos && line.find("Error") != std::string::npos) {
      // The header holds the line number as five digits after the bracket, so 00002 becomes 2, and
      // the code follows the last space. The search for "(000" fits line numbers below 100, which
      // this song of five lines keeps to.
      reported.push_back(std::to_string(std::stoi(line.substr(open + 1, 5))) + ":" +
                         line.substr(code + 1));
    }
  }
  std::vector<std::string> checked;
  for (const std::string& line : split_lines(first.out)) {
    // The name "song.upi:" takes nine characters, so the line number starts at index 9 and runs to
    // the next colon. The code is the three digits after the last bracket, which gives entries
    // such as 2:200, the same form as above.
    checked.push_back(line.substr(9, line.find(':', 9) - 9) + ":" +
                      line.substr(line.rfind('[') + 1, 3));
  }
  EXPECT_EQ(checked, (std::vector<std::string>{"2:200", "2:201"}));
  EXPECT_EQ(checked, reported) << vodiv.err;
  EXPECT_EQ(first.code, 2);

  const std::string every = check({"song.upi"}).out;
  EXPECT_TRUE(every.starts_with(first.out));
  EXPECT_EQ(every.substr(first.out.size()),
            "song.upi:3:7: warning: " + kNotWhole +
                " [101]\n"
                "song.upi:3:11: error: the count is less than 1 (C96) [204]\n"
                "song.upi:5:4: error: the number is greater than 255 [203]\n");
  EXPECT_EQ(check({"--max-errors=1", "song.upi"}).out, first.out);
  EXPECT_EQ(check({"--max-errors", "2", "song.upi"}).out,
            every.substr(0, every.find("song.upi:5:")));
  EXPECT_EQ(check({"--first-error", "--max-errors=0", "song.upi"}).out, every);
}

TEST_F(Check, HelpVersionAndUsageErrors) {
  const Outcome help = check({"--help"});
  EXPECT_EQ(split_lines(help.out).at(0), "Usage: vodiv-check [OPTION]... FILE...");
  for (const char* option : {"--format=FORMAT", "--tabstop=N", "--stdin-filename=NAME"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.code, 0);

  const Outcome version = check({"--version"});
  EXPECT_EQ(version.out, "vodiv-check (VODIV) " VODIV_VERSION
                         "\n"
                         "Copyright (C) 2026 the VODIV authors.\n"
                         "License MIT: The MIT License <https://opensource.org/licenses/MIT>.\n"
                         "This is free software: you are free to change and redistribute it.\n"
                         "There is NO WARRANTY, to the extent permitted by law.\n");
  EXPECT_EQ(version.code, 0);

  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // A usage error writes nothing to standard output and ends with 2, even when a file is named.
  // The number of twenty nines is larger than 64 bits can hold, so it shows that an overflowing
  // count is refused and not wrapped round.
  const Case cases[] = {
      {{}, "vodiv-check: no file given\n"},
      {{"--format=xml", "a.upi"},
       "vodiv-check: invalid argument 'xml' for '--format' (valid: gnu, json, html)\n"},
      {{"-S", "a.upi"}, "vodiv-check: unrecognized option '-S'\n"},
      {{"a.upi", "--lang"}, "vodiv-check: option '--lang' requires an argument\n"},
      {{"--max-errors=-1", "a.upi"},
       "vodiv-check: invalid argument '-1' for '--max-errors' (valid: a count of errors, 0 for "
       "no limit)\n"},
      {{"--max-errors", "99999999999999999999", "a.upi"},
       "vodiv-check: invalid argument '99999999999999999999' for '--max-errors' (valid: a count "
       "of errors, 0 for no limit)\n"},
      {{"--first-error=1", "a.upi"},
       "vodiv-check: option '--first-error' doesn't allow an argument\n"},
      // --f could be --format or --first-error.
      {{"--f=gnu", "a.upi"}, "vodiv-check: unrecognized option '--f'\n"},
  };
  for (const Case& test : cases) {
    const Outcome r = check(test.args);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, test.err + kTryHelp);
    EXPECT_EQ(r.code, 2);
  }
}

// Output that is lost is a failure, named on standard error, whatever was
// found; a run that has nothing to write loses nothing.
TEST_F(Check, LostOutputIsAFailure) {
  add_files({{"warn.upi", "'A l3 c\n"}, {"clean.upi", "'A {ce}4\n"}});
  struct Case {
    Output output;
    std::vector<std::string> args;
    std::string err;
    int code;
  };
  const std::string full = "vodiv-check: write error: No space left on device\n";
  const std::string closed = "vodiv-check: write error: Bad file descriptor\n";
  const std::string broken = "vodiv-check: write error: Broken pipe\n";
  // A lost warning ends with 2 where a delivered one would give 1. The clean file appears in both
  // roles: in the plain form it prints nothing and ends with 0 even on a full device, while as
  // HTML there is a page to write, so the same file fails.
  const Case cases[] = {
      {Output::FULL_DEVICE, {"warn.upi"}, full, 2},
      {Output::FULL_DEVICE, {"--explain", "--format=json", "clean.upi", "warn.upi"}, full, 2},
      {Output::FULL_DEVICE, {"--version"}, full, 2},
      {Output::FULL_DEVICE, {"--help"}, full, 2},
      {Output::FULL_DEVICE, {"clean.upi"}, "", 0},
      {Output::FULL_DEVICE, {"--format=html", "clean.upi"}, full, 2},
      {Output::CLOSED, {"warn.upi"}, closed, 2},
      {Output::CLOSED, {"--explain", "clean.upi"}, closed, 2},
      {Output::CLOSED, {"clean.upi"}, "", 0},
      {Output::BROKEN_PIPE, {"warn.upi", "clean.upi"}, broken, 2},
      {Output::BROKEN_PIPE, {"--explain", "--format=json", "clean.upi"}, broken, 2},
      {Output::BROKEN_PIPE, {"--format=html", "clean.upi"}, broken, 2},
      {Output::BROKEN_PIPE, {"clean.upi"}, "", 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.args.back() + " (output " + std::to_string(static_cast<int>(test.output)) +
                 ")");
    send_output_to(test.output);
    const Outcome r = check(test.args);
    EXPECT_EQ(r.err, test.err);
    EXPECT_EQ(r.code, test.code);
  }
}

// "-" is standard input, reported as "-" or by the name that
// --stdin-filename gives it, which also names the intermediate file that
// vodiv would refuse to write over its source.
TEST_F(Check, StandardInputUnderItsOwnNameOrTheOneGiven) {
  add_files({{"piped.txt", "'A l3 c\n\t'A {ce}4 {ce}#300\n"}, {"a.upi", "'A {c}\n"}});
  input_from(work() / "piped.txt");
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int code;
  };
  const std::string warning = ":1:4: warning: " + kNotWhole + " [101]\n";
  // The tab takes columns 1 to 8, so the quote is at column 9 and the 300 starts at 23. In bytes
  // the tab counts once and the 300 starts at 16, as the JSON case expects.
  const std::string error = ":2:23: error: the number is greater than 255 [203]\n";
  // Each run opens piped.txt afresh, so every case reads it from the start. In the third case
  // --max-errors=1 cuts nothing, since the input has one error and the warning doesn't count, and
  // the escape byte of the name is printed as an octal escape.
  const Case cases[] = {
      {{"-"}, "-" + warning + "-" + error, 2},
      {{"--stdin-filename=dir/song.upi", "a.upi", "-"},
       "a.upi:1:7: error: a brace needs at least two notes [201]\ndir/song.upi" + warning +
           "dir/song.upi" + error,
       2},
      {{"--stdin-filename", "x\x1B.upi", "--max-errors=1", "-"},
       "x\\033.upi" + warning + "x\\033.upi" + error,
       2},
      {{"--stdin-filename=SONG.MPI", "-"},
       "SONG.MPI: error: the intermediate file would be the source file itself [106]\n",
       2},
      {{"--format=json", "--stdin-filename=s.upi", "-"},
       R"({"kind":"diagnostic","file":"s.upi","line":1,"column":4,"end_column":6,)"
       R"("byte_column":4,"byte_end_column":6,"severity":"warning","code":101,"message":")" +
           kNotWhole +
           "\"}\n"
           R"({"kind":"diagnostic","file":"s.upi","line":2,"column":23,"end_column":26,)"
           R"("byte_column":16,"byte_end_column":19,"severity":"error","code":203,)"
           R"("message":"the number is greater than 255"})"
           "\n",
       2},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.args.front());
    const Outcome r = check(test.args);
    EXPECT_EQ(r.out, test.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, test.code);
  }
  const Outcome page = check({"--format=html", "--stdin-filename=s&.upi", "-"});
  EXPECT_NE(page.out.find("<title>vodiv-check: s&amp;.upi</title>"), std::string::npos);
  EXPECT_NE(page.out.find("data-file=\"s&amp;.upi\""), std::string::npos);
  EXPECT_NE(page.out.find("line 2, column 23"), std::string::npos);
  EXPECT_EQ(page.code, 2);
  EXPECT_EQ(list_files(work()),
            (Files{{"piped.txt", "'A l3 c\n\t'A {ce}4 {ce}#300\n"}, {"a.upi", "'A {c}\n"}}));
}

// The FIFO opened for writing once a reader has it open; -1 if `over` comes
// first. Not blocking meanwhile, so that a run that never opens the FIFO
// cannot hold the test.
int open_fifo_writer(const fs::path& fifo, const std::atomic<bool>& over) {
  int out = -1;
  while (out < 0 && !over) {
    // A write-only open that doesn't block fails while no process has the FIFO open for reading,
    // so it is tried again every 5 ms until a reader comes or the run is over.
    out = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    std::this_thread::sleep_for(std::chrono::milliseconds(out < 0 ? 5 : 0));
  }
  // Clears O_NONBLOCK once the reader is there. Without this, a write to a full pipe would fail
  // with EAGAIN instead of waiting for the reader to catch up.
  if (out >= 0 && fcntl(out, F_SETFL, 0) != 0) {
    close(out);
    return -1;
  }
  return out;
}

// A pipe given by name is read to its end under that name, as "-" is:
// standard input as /dev/stdin when it is a pipe (a second one finds it at
// its end), and a FIFO, in every form.
TEST_F(Check, APipeByNameIsReadAsStandardInputIs) {
  const std::string song = "'A l3 c\n\t'A {ce}4 {ce}#300\n";
  const std::string warning = ":1:4: warning: " + kNotWhole + " [101]\n";
  const std::string error = ":2:23: error: the number is greater than 255 [203]\n";
  feed_input(song);
  Outcome r = check({"/dev/stdin", "/dev/stdin"});
  // The first name reads the pipe empty, so the second finds nothing and adds no output.
  EXPECT_EQ(r.out, "/dev/stdin" + warning + "/dev/stdin" + error);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 2);

  const fs::path fifo = work() / "song.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string format : {"gnu", "html"}) {
    SCOPED_TRACE(format);
    std::atomic<bool> over{false};
    std::thread feeder([&] {
      const int out = open_fifo_writer(fifo, over);
      if (out >= 0) {
        EXPECT_EQ(write(out, song.data(), song.size()), static_cast<ssize_t>(song.size()));
        close(out);
      }
    });
    r = check({"--format=" + format, "song.fifo"});
    // Must come before join(): if the program never opened the FIFO, the feeder would still be
    // trying and join() would wait for ever. For the same reason no fatal assertion stands between
    // the start of the thread and join(), as leaving the scope with the thread unjoined would end
    // the whole test program.
    over = true;
    feeder.join();
    if (format == "gnu") {
      EXPECT_EQ(r.out, "song.fifo" + warning + "song.fifo" + error);
    } else {
      EXPECT_NE(r.out.find("data-file=\"song.fifo\""), std::string::npos);
      EXPECT_NE(r.out.find("line 2, column 23"), std::string::npos);
    }
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 2);
  }
}

// Tabs stop where --tabstop says, in every form; the page's text too.
TEST_F(Check, TabStopsAsTheEditorSetsThem) {
  add_files({{"song.upi", "\t'A\t{ce}#300\n"}});
  // With stops every 4 columns the first tab fills 1 to 4, the quote and the A take 5 and 6, the
  // second tab fills 7 and 8, and the brace starts at 9, which puts the 300 at 14. With a width of
  // 1 a column is a byte and the 300 is at 10. With 3 it is at 12, still at byte 10.
  EXPECT_EQ(check({"--tabstop=4", "song.upi"}).out,
            "song.upi:1:14: error: the number is greater than 255 [203]\n");
  EXPECT_EQ(check({"--tabstop", "1", "song.upi"}).out,
            "song.upi:1:10: error: the number is greater than 255 [203]\n");
  EXPECT_NE(check({"--format=json", "--tabstop=3", "song.upi"})
                .out.find(R"("column":12,"end_column":15,"byte_column":10)"),
            std::string::npos);
  const Outcome page = check({"--format=html", "--tabstop=4", "song.upi"});
  EXPECT_NE(page.out.find(".line{tab-size:4}"), std::string::npos);
  EXPECT_NE(page.out.find("line 1, column 14"), std::string::npos);
  EXPECT_EQ(check({"--format=html", "song.upi"}).out.find("tab-size:4"), std::string::npos);
  // 0 and 1001 lie just outside the valid range on either side.
  for (const std::string width : {"0", "1001", "x", ""}) {
    const Outcome r = check({"--tabstop=" + width, "song.upi"});
    EXPECT_EQ(r.err, "vodiv-check: invalid argument '" + width +
                         "' for '--tabstop' (valid: a width from 1 to 1000)\n" + kTryHelp);
    EXPECT_EQ(r.code, 2);
  }
}

// With SIGPIPE ignored, a refused write ends the checking there: a song
// without end on standard input, reported to a pipe whose reader has gone,
// is read no further than the first blocks. The feeder stops by itself
// after kFed bytes, so a run that read on would still end, and fail.
TEST_F(Check, ARefusedWriteStopsTheReadingOfAnEndlessSong) {
  constexpr size_t kFed = size_t{64} << 20;
  const fs::path fifo = work() / "song.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  signal(SIGPIPE, SIG_IGN);  // the feeder's writes fail once the reader has gone
  const std::vector<std::vector<std::string>> runs = {
      {"-"}, {"--format=json", "--explain", "-"}, {"--format=html", "-"}};
  for (const std::vector<std::string>& args : runs) {
    SCOPED_TRACE(args.front());
    std::atomic<bool> over{false};
    // A plain count is enough, although two threads use it: the feeder alone writes it, and the
    // test reads it after join().
    size_t fed = 0;
    std::thread feeder([&] {
      const int out = open_fifo_writer(fifo, over);
      if (out < 0) {
        return;
      }
      const std::string lines = [] {
        std::string text;
        // Whole lines of 12 bytes are added until the block has at least 4096, so it ends up as
        // 342 lines or 4104 bytes and no line is cut between blocks. Each l3 gives a warning (128
        // / 3), so the program has something to write from the first line on.
        while (text.size() < 4096) {
          text += "'A l3 {ce}4\n";
        }
        return text;
      }();
      while (fed < kFed) {
        const ssize_t wrote = write(out, lines.data(), lines.size());
        if (wrote <= 0) {
          break;
        }
        fed += static_cast<size_t>(wrote);
      }
      close(out);
    });
    input_from(fifo);
    send_output_to(Output::BROKEN_PIPE);
    const Outcome r = check(args);
    over = true;
    feeder.join();
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "vodiv-check: write error: Broken pipe\n");
    EXPECT_EQ(r.code, 2);
    // The bound is well above what a pipe and a reader's buffers hold and well below the 64 MiB
    // the feeder would supply, so timing doesn't decide the result.
    EXPECT_LT(fed, size_t{8} << 20) << "the song was read on after the refused write";
  }
}

// A line that does not fit in the memory allowed ends the run with the
// message, never with an abort.
TEST_F(Check, MemoryThatCannotBeHadIsAMessage) {
  if (kUnderAddressSanitizer) {
    GTEST_SKIP() << "an address-space limit does not work under the sanitizer";
  }
  // One line of 40 MiB under a limit of 64 MiB: it can be held once, but a second copy, or a
  // buffer that doubles as it grows, doesn't fit.
  add_files({{"long.upi", "'A " + std::string(40 << 20, 'c') + "\n"}});
  limit_address_space(64 << 20);
  const Outcome r = check({"long.upi"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "out of memory\n");
  EXPECT_EQ(r.code, 2);
}

// A control byte in a file name reaches JSON escaped; the last line of a
// file needs no line feed to be reported.
TEST_F(Check, ControlBytesInNamesAndALastLineWithoutAFeed) {
  // The literal is split because a hex escape takes every hex digit that follows: written in one
  // piece, \x01b would read the b as part of the number.
  const std::string name =
      "a\x01"
      "b.upi";
  add_files({{name, "; x\n'A\tl3 c"}});
  const Outcome r = check({"--format=json", name});
  // The tab after 'A runs to column 8, so l3 is at column 9 but at byte 4.
  EXPECT_EQ(r.out, R"({"kind":"diagnostic","file":"a\u0001b.upi","line":2,"column":9,)"
                   R"("end_column":11,"byte_column":4,"byte_end_column":6,"severity":"warning",)"
                   R"("code":101,"message":")" +
                       kNotWhole + "\"}\n");
  EXPECT_EQ(r.code, 1);
}

TEST_F(Check, LanguageFollowsTheLocaleUnlessGiven) {
  add_files({{"song.upi", "'A {ce}#300\n"}});
  const std::string english = "song.upi:1:9: error: the number is greater than 255 [203]\n";
  const std::string japanese = "song.upi:1:9: error: 数値が 255 を越えています [203]\n";
  EXPECT_EQ(check({"song.upi"}).out, english);
  // LC_ALL has to be removed for LANG to count, since run() sets it to C. The order shown by these
  // cases is LC_ALL, then LC_MESSAGES, then LANG, with --lang above them all. The eucJP locale
  // gives the same bytes as the UTF-8 one: it chooses the language, not the encoding.
  EXPECT_EQ(check({"song.upi"}, {{"LC_ALL", std::nullopt}, {"LANG", "ja_JP.UTF-8"}}).out, japanese);
  EXPECT_EQ(
      check({"song.upi"},
            {{"LC_ALL", std::nullopt}, {"LC_MESSAGES", "ja_JP.eucJP"}, {"LANG", "en_US.UTF-8"}})
          .out,
      japanese);
  EXPECT_EQ(check({"song.upi"}, {{"LANG", "ja_JP.UTF-8"}}).out, english);
  EXPECT_EQ(check({"--lang=en", "song.upi"}, {{"LC_ALL", "ja_JP.UTF-8"}}).out, english);
  EXPECT_EQ(check({"--lang=ja", "song.upi"}).out, japanese);
}

// Real Vim with only the project's runtime files: :compiler vodiv, :make,
// and the quickfix list that results.
class CheckInVim : public Check {
 protected:
  // Commands in before go in with --cmd, which Vim runs before it loads the file, so they can set
  // how the file is decoded. The others go in with -c and run once it is loaded. The closing qa!
  // leaves Vim without saving. No vimrc or viminfo is read, so the user's own set-up has no
  // effect.
  Outcome vim(const std::vector<std::string>& commands, const std::string& file,
              const std::vector<std::string>& before = {}) {
    std::vector<std::string> args = {
        "-Nu", "NONE", "-i", "NONE", "-es", "--cmd", "set rtp^=" VODIV_EDITORS "/vim"};
    for (const std::string& command : before) {
      args.push_back("--cmd");
      args.push_back(command);
    }
    for (const std::string& command : commands) {
      args.push_back("-c");
      args.push_back(command);
    }
    args.push_back("-c");
    args.push_back("qa!");
    args.push_back(file);
    return run(VIM_PROGRAM, args, {}, 60);
  }
};

// Writes one line for each entry, as name|line|column|type|text, so that the list can be compared
// as a file.
const char* const kWriteQuickfix =
    R"(call writefile(map(getqflist(), {_, e -> bufname(e.bufnr) . '|' . e.lnum . '|' . e.col)"
    R"( . '|' . e.type . '|' . e.text}), 'quickfix.txt'))";

TEST_F(CheckInVim, MakeFillsTheQuickfixList) {
  add_files({{"song.upi", "; song\n'A l3 c\n'A {ce}4 {ceg}4 C300 c\n"}});
  const Outcome r =
      vim({"compiler vodiv", "silent make! --explain missing.upi", kWriteQuickfix}, "song.upi");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(read_file(work() / "quickfix.txt"),
            "missing.upi|0|0|e|cannot open or read the source file [103]\n"
            "song.upi|2|4|w|" +
                kNotWhole +
                " [101]\n"
                "song.upi|3|4|n|{ce}4 -> c4_e1,1,7 (128 / 4 = 32 clocks; 4 semitones = 200 units "
                "over (32 - delay 1) / speed 1 = 31 steps: rate 200 / 31 + 1 = 7)\n"
                "song.upi|3|10|n|{ceg}4 -> c#11e#10g#11 (128 / 4 = 32 clocks shared by 3 notes: "
                "32 / 3 = 10 remainder 2; shares 11 10 11)\n"
                "song.upi|3|17|e|the number is greater than 255 [203]\n");
  EXPECT_EQ(zrk_log(), "");
}

// The song read as Shift_JIS into Vim's UTF-8 buffer, where a Japanese
// character takes three bytes: each entry of the quickfix list lands on the
// character the diagnostic names, after Japanese text, half-width katakana
// and tabs, whatever tab stop Vim has, once :make passes it on.
TEST_F(CheckInVim, QuickfixLandsOnTheCharacter) {
  // "'A ;日本;<tab>l3 c", "<tab>'A<tab>{ce}3 c", "'A ;ｱｲ; ;ピッチ;<tab>{ce}#300 c".
  add_files({{"song.upi",
              "'A ;\x93\xFA\x96\x7B;\tl3 c\n"
              "\t'A\t{ce}3 c\n"
              "'A ;\xB1\xB2; ;\x83\x73\x83\x62\x83\x60;\t{ce}#300 c\n"}});
  for (const std::string tab_stop : {"8", "4", "3"}) {
    SCOPED_TRACE(tab_stop);
    // The same tab stop goes to vodiv-check and to Vim. The script visits every entry with :cc and
    // saves the text from the cursor on, so a wrong column shows as text that starts too early or
    // too late.
    const Outcome r = vim(
        {"compiler vodiv", "silent make! --tabstop=" + tab_stop, "let r = []",
         "for n in range(1, len(getqflist())) | exe 'cc ' . n | "
         "call add(r, line('.') . '|' . strpart(getline('.'), col('.') - 1)) | "
         "endfor",
         "call writefile(r, 'landed.txt')"},
        "song.upi",
        {"set encoding=utf-8", "set fileencodings=ucs-bom,utf-8,cp932", "set tabstop=" + tab_stop});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(read_file(work() / "landed.txt"),
              "1|l3 c\n"
              "2|{ce}3 c\n"
              "3|300 c\n");
  }
}

TEST_F(CheckInVim, FileTypeAndSyntax) {
  add_files(
      {{"song.uzi",
        "; title ;\n'\" a \\\" string\nstill \" 'D C96 l8. {ce}4,10,5 {+f} ;c; d {ceg}4,2\n"}});
  const Outcome r = vim(
      {"filetype on", "syntax on", "edit song.uzi",
       "let r = [&filetype] + map([[1, 3], [2, 5], [3, 1], [3, 9], [3, 12], [3, 16], "
       "[3, 20], [3, 24], [3, 29], [3, 31], [3, 34], [3, 37], [3, 40], [3, 42], [3, 47], [3, 48]], "
       "{_, p -> synIDattr(synID(p[0], p[1], 1), 'name')})",
       "call writefile(r, 'syntax.txt')"},
      "song.uzi");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(read_file(work() / "syntax.txt"),
            "vodiv\nvodivComment\nvodivString\nvodivString\nvodivPartHeader\nvodivWholeNote\n"
            "vodivLength\nvodivBrace\nvodivBraceSuffix\nvodivBraceSuffix\nvodivKeySignature\n"
            "vodivKeySignature\nvodivComment\n\nvodivBrace\nvodivBraceLength\n\n");
}

}  // namespace
