// The names of new files beside the intermediate file, and a run that finds
// the first names it draws taken.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "host/files.h"
#include "support/work_files.h"

namespace vodiv {
namespace {

TEST(NewFileName, SixtyFourAttemptsGiveSixtyFourNamesOfTheDocumentedForm) {
  const std::regex form("dir/vodiv-[0-9a-z]{8}\\.tmp");
  for (const uint64_t seed : {uint64_t{0}, uint64_t{1}, uint64_t{0x0123456789ABCDEF}}) {
    SCOPED_TRACE(seed);
    std::set<std::string> names;
    for (unsigned attempt = 0; attempt < 64; ++attempt) {
      const std::string name = new_file_name("dir/", seed, attempt);
      EXPECT_TRUE(std::regex_match(name, form)) << name;
      names.insert(name);
    }
    EXPECT_EQ(names.size(), 64U);
  }
}

// Whether the new file has a name from the start or only once finished,
// names that are taken are passed over, and the files there left alone.
TEST(OutputFile, TakesAnotherNameWhenTheFirstDrawnAreTaken) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "no name until finished" : "named from the start");
    const std::filesystem::path dir = make_scratch_directory("vodiv-names");
    ASSERT_FALSE(dir.empty());
    const std::string folder = dir.string() + "/";
    constexpr uint64_t kSeed = 42;
    Files expected = {{"SONG.MPI", "new text"}};
    for (unsigned attempt = 0; attempt < 3; ++attempt) {
      const std::string taken = new_file_name(folder, kSeed, attempt);
      write_file(taken, "taken");
      expected[std::filesystem::path(taken).filename().string()] = "taken";
    }
    OutputFile output =
        create_output_file(folder + "SONG.MPI", FileIdentity{}, OutputChoices{kSeed, unnamed, ""});
    ASSERT_EQ(output.status, OutputStatus::OPENED);
    EXPECT_TRUE(output.bytes->write("new text"));
    EXPECT_TRUE(output.bytes->finish());
    EXPECT_EQ(put_output_in_place(output), PlaceStatus::PLACED);
    output = OutputFile{};
    EXPECT_EQ(list_files(dir), expected);
    remove_scratch_directory(dir);
  }
}

}  // namespace
}  // namespace vodiv
