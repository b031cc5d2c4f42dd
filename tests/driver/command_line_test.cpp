/*
 * Runs read_command_line over a table of argument lists and checks each field of the CommandLine
 * it returns. Each WalkCase holds the arguments, the rule for a leading slash and the expected
 * result; OptionWalk turns every row into a test of its own. The rows pin down which arguments are
 * names, which are flags for the tool and which are passed on to the compiler, and how their order
 * matters.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vodiv {
namespace {

// The rows fill this struct by position, so the field order is part of the table. The four flags
// at the end are all bool: swapping two of them would still compile and silently change what a row
// expects.
struct WalkCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters and
  // digits only, as GoogleTest demands.
  const char* name;
  // The arguments without the program's own name. The views point at string literals, which last
  // as long as the program runs.
  std::vector<std::string_view> arguments;
  SlashRule rule;
  // The first argument taken as a name; empty when there is none.
  std::string source_name;
  // The last of any further names: a.upi, b.upi, c.upi gives a.upi as the source and c.upi here,
  // and b.upi is lost.
  std::string second_name;
  // Options the tool does not know itself, whole and in their given order, bare "-" and "/"
  // included. Case counts for S: "-S" is taken as a flag while "-s" is passed on.
  std::vector<std::string> compiler_options;
  // True unless S turns it off. S and D undo each other, so the later one wins: "-S -D" ends with
  // both this and the delete flag true, "-D -S" with both false.
  bool call_compiler;
  bool delete_intermediate;
  bool source_seen;
  // A "?" option ends the walk at once. In "song.xpi -? -x other.upi" the source is kept, but "-x"
  // and "other.upi" are never collected.
  bool usage_requested;
};

class OptionWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(OptionWalk, CollectsNamesFlagsAndCompilerOptions) {
  const WalkCase& c = GetParam();
  CommandLine line = read_command_line(c.arguments, c.rule);
  // These are EXPECTs and not ASSERTs, so a failing row shows every field that differs in one run.
  EXPECT_EQ(line.source_name, c.source_name);
  EXPECT_EQ(line.second_name, c.second_name);
  EXPECT_EQ(line.compiler_options, c.compiler_options);
  EXPECT_EQ(line.call_compiler, c.call_compiler);
  EXPECT_EQ(line.delete_intermediate, c.delete_intermediate);
  EXPECT_EQ(line.source_seen, c.source_seen);
  EXPECT_EQ(line.usage_requested, c.usage_requested);
}

// Any argument with a leading slash is an option, judged by its second character. So
// "/dir/song.upi" acts as D and leaves no source name, and "/home/me/song.upi" is passed on as an
// option.
constexpr SlashRule kAlways = SlashRule::ALWAYS_OPTION;
// A slash argument is an option only up to two characters: "/S" is the flag, while "/Sx" and
// "/home/me/song.upi" are names. Arguments with a dash are read the same way under both rules.
constexpr SlashRule kShort = SlashRule::SHORT_ONLY;

// The values in a row follow the field order of WalkCase. The function at the end names each test
// after its row, so a failure shows the row's name instead of an index.
INSTANTIATE_TEST_SUITE_P(
    Driver, OptionWalk,
    testing::Values(
        WalkCase{"NoArguments", {}, kAlways, "", "", {}, true, false, false, false},
        WalkCase{"SourceOnly", {"song.upi"}, kAlways, "song.upi", "", {}, true, false, true, false},
        WalkCase{"UsageStopsTheWalk",
                 {"song.xpi", "-?", "-x", "other.upi"},
                 kAlways,
                 "song.xpi",
                 "",
                 {},
                 true,
                 false,
                 true,
                 true},
        WalkCase{"UsageBeforeAnyName",
                 {"-?", "song.upi"},
                 kAlways,
                 "",
                 "",
                 {},
                 true,
                 false,
                 false,
                 true},
        WalkCase{"SlashUsage", {"/?"}, kAlways, "", "", {}, true, false, false, true},
        WalkCase{"UsageWithTail", {"-?x"}, kAlways, "", "", {}, true, false, false, true},
        WalkCase{"OnlyOptions", {"-x"}, kAlways, "", "", {"-x"}, true, false, false, false},
        WalkCase{"LaterDeleteWins",
                 {"-S", "-D", "song.xpi"},
                 kAlways,
                 "song.xpi",
                 "",
                 {},
                 true,
                 true,
                 true,
                 false},
        WalkCase{"LaterSkipWins",
                 {"-D", "-S", "song.xpi"},
                 kAlways,
                 "song.xpi",
                 "",
                 {},
                 false,
                 false,
                 true,
                 false},
        WalkCase{"LowerSIsPassedOn",
                 {"song.upi", "-s"},
                 kAlways,
                 "song.upi",
                 "",
                 {"-s"},
                 true,
                 false,
                 true,
                 false},
        WalkCase{"DeleteWithTail",
                 {"-Dx", "song.upi"},
                 kAlways,
                 "song.upi",
                 "",
                 {},
                 true,
                 true,
                 true,
                 false},
        WalkCase{"LowerDeleteWithSlash",
                 {"/d", "song.upi"},
                 kAlways,
                 "song.upi",
                 "",
                 {},
                 true,
                 true,
                 true,
                 false},
        WalkCase{"SkipWithTail",
                 {"-Sfoo", "song.upi"},
                 kAlways,
                 "song.upi",
                 "",
                 {},
                 false,
                 false,
                 true,
                 false},
        WalkCase{"OptionsInOrder",
                 {"song.xpi", "-x", "/y"},
                 kAlways,
                 "song.xpi",
                 "",
                 {"-x", "/y"},
                 true,
                 false,
                 true,
                 false},
        WalkCase{"LastNameIsSecond",
                 {"a.upi", "b.upi", "c.upi"},
                 kAlways,
                 "a.upi",
                 "c.upi",
                 {},
                 true,
                 false,
                 true,
                 false},
        WalkCase{"BareMarksArePassedOn",
                 {"-", "song.upi", "/"},
                 kAlways,
                 "song.upi",
                 "",
                 {"-", "/"},
                 true,
                 false,
                 true,
                 false},
        WalkCase{"MixedOrder",
                 {"-xyz", "song.upi", "-D", "-q", "other.upi"},
                 kAlways,
                 "song.upi",
                 "other.upi",
                 {"-xyz", "-q"},
                 true,
                 true,
                 true,
                 false},
        // With ALWAYS_OPTION only the second character counts, even in a path.
        WalkCase{"LongSlashIsOption",
                 {"/home/me/song.upi", "song.upi"},
                 kAlways,
                 "song.upi",
                 "",
                 {"/home/me/song.upi"},
                 true,
                 false,
                 true,
                 false},
        WalkCase{
            "LongSlashActsAsD", {"/dir/song.upi"}, kAlways, "", "", {}, true, true, false, false},
        WalkCase{"AbsolutePathIsName",
                 {"/home/me/song.upi"},
                 kShort,
                 "/home/me/song.upi",
                 "",
                 {},
                 true,
                 false,
                 true,
                 false},
        WalkCase{"AbsoluteSecondName",
                 {"song.upi", "/dir/out.upi", "/Sx"},
                 kShort,
                 "song.upi",
                 "/Sx",
                 {},
                 true,
                 false,
                 true,
                 false},
        WalkCase{"ShortSlashOptions",
                 {"/x", "/d", "/home/me/song.upi", "/"},
                 kShort,
                 "/home/me/song.upi",
                 "",
                 {"/x", "/"},
                 true,
                 true,
                 true,
                 false},
        WalkCase{"ShortSlashSkip",
                 {"/S", "/home/me/song.upi"},
                 kShort,
                 "/home/me/song.upi",
                 "",
                 {},
                 false,
                 false,
                 true,
                 false},
        WalkCase{"ShortSlashUsage",
                 {"/?", "/home/me/song.upi"},
                 kShort,
                 "",
                 "",
                 {},
                 true,
                 false,
                 false,
                 true},
        WalkCase{"DashUnchangedByRule",
                 {"-dfoo", "-home/me", "song.upi"},
                 kShort,
                 "song.upi",
                 "",
                 {"-home/me"},
                 true,
                 true,
                 true,
                 false}),
    [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vodiv
