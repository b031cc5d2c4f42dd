// The names of new files beside the intermediate file, a run that finds the
// first names it draws taken, and a file of no name that cannot be named.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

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

#if !defined(_WIN32)
// Where the file of no name cannot be given one, its text is copied into a
// named file, which replaces the old one with its permissions, is the file
// that a later deletion knows, and leaves nothing else behind.
TEST(OutputFile, CopiedIntoANamedFileWhereItCannotBeGivenAName) {
  const std::filesystem::path dir = make_scratch_directory("vodiv-copied");
  ASSERT_FALSE(dir.empty());
  const std::filesystem::path path = dir / "SONG.MPI";
  write_file(path, "old text");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  OutputFile output =
      create_output_file(path.string(), FileIdentity{}, OutputChoices{7, true, "", false});
  ASSERT_EQ(output.status, OutputStatus::OPENED);
  EXPECT_TRUE(output.bytes->write("new text"));
  EXPECT_TRUE(output.bytes->finish());
  EXPECT_EQ(put_output_in_place(output), PlaceStatus::PLACED);
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640U);
  EXPECT_EQ(written_file(output).index, static_cast<uint64_t>(info.st_ino));
  output = OutputFile{};
  EXPECT_EQ(list_files(dir), (Files{{"SONG.MPI", "new text"}}));
  remove_scratch_directory(dir);
}
#endif

}  // namespace
}  // namespace vodiv
