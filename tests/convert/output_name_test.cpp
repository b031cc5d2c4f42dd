#include "convert/output_name.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vodiv {
namespace {

struct NameCase {
  std::string_view source;
  std::string_view base_name;
  std::string_view output_name;  // as derived, case kept
  std::string_view upper_cased;  // file part upper-cased, directory as typed
  bool refused;                  // the intermediate file would be the source
};

class OutputName : public testing::TestWithParam<NameCase> {};

TEST_P(OutputName, DerivesNameBaseAndRefusal) {
  const NameCase& c = GetParam();
  std::string output_name;
  std::string base_name;
  derive_output_name(c.source, output_name, base_name);
  EXPECT_EQ(base_name, c.base_name);
  EXPECT_EQ(output_name, c.output_name);
  upper_case_file_part(output_name);
  EXPECT_EQ(output_name, c.upper_cased);
  EXPECT_EQ(names_equal_ignoring_case(c.source, output_name), c.refused);
}

INSTANTIATE_TEST_SUITE_P(
    Driver, OutputName,
    testing::Values(
        NameCase{"SONG.UPI", "SONG.UPI", "SONG.mPi", "SONG.MPI", false},
        NameCase{"song.xpi", "song.xpi", "song.mpi", "SONG.MPI", false},
        NameCase{"dir\\song.uzi", "song.uzi", "dir\\song.mzi", "dir\\SONG.MZI", false},
        NameCase{"d:\\mml\\Song.Xvi", "Song.Xvi", "d:\\mml\\Song.mvi", "d:\\mml\\SONG.MVI", false},
        NameCase{"song", "song", "song.mvi", "SONG.MVI", false},
        NameCase{"song.t", "song.t", "song.mvi", "SONG.MVI", false},
        NameCase{"song.", "song.", "song.mvi", "SONG.MVI", false},
        NameCase{"song.mml", "song.mml", "song.mvi", "SONG.MVI", false},
        NameCase{"song.uv", "song.uv", "song.mvi", "SONG.MVI", false},
        NameCase{"song.upix", "song.upix", "song.mpi", "SONG.MPI", false},
        NameCase{"song.old.upi", "song.old.upi", "song.old.mpi", "SONG.OLD.MPI", false},
        NameCase{"a.b\\song", "song", "a.b\\song.mvi", "a.b\\SONG.MVI", false},
        NameCase{"a:song.upi", "a:song.upi", "a:song.mpi", "A:SONG.MPI", false},
        NameCase{"dir/song.upi", "song.upi", "dir/song.mpi", "dir/SONG.MPI", false},
        NameCase{".profile", ".profile", ".mvi", ".MVI", false},
        NameCase{"song.mvi", "song.mvi", "song.mvi", "SONG.MVI", true},
        NameCase{"Song.MZI", "Song.MZI", "Song.mZi", "SONG.MZI", true},
        NameCase{"song.mpi", "song.mpi", "song.mpi", "SONG.MPI", true},
        NameCase{"Song.MVIx", "Song.MVIx", "Song.mVi", "SONG.MVI", false},
        // Either separator ends the directory, whichever comes last.
        NameCase{"a.b/song", "song", "a.b/song.mvi", "a.b/SONG.MVI", false},
        NameCase{"My.Dir/sub\\Tune.Xzz", "Tune.Xzz", "My.Dir/sub\\Tune.mzi", "My.Dir/sub\\TUNE.MZI",
                 false},
        NameCase{"My\\Dir/tune.upi", "tune.upi", "My\\Dir/tune.mpi", "My\\Dir/TUNE.MPI", false},
        NameCase{"/home/me/Song.upi", "Song.upi", "/home/me/Song.mpi", "/home/me/SONG.MPI", false},
        NameCase{"dir/Song.mvi", "Song.mvi", "dir/Song.mvi", "dir/SONG.MVI", true},
        NameCase{"dir/", "", "dir/.mvi", "dir/.MVI", false},
        // Names have no length limit: the base name is kept whole.
        NameCase{"music/a_rather_long_song_name.upi", "a_rather_long_song_name.upi",
                 "music/a_rather_long_song_name.mpi", "music/A_RATHER_LONG_SONG_NAME.MPI", false}));

TEST(Driver, SameNameComparesOnlyLettersWithoutCase) {
  struct Pair {
    std::string_view first;
    std::string_view second;
    bool equal;
  };
  const Pair pairs[] = {
      {"song.mvi", "SONG.MVI", true},
      {"Dir/Song.Mzi", "dIR/sONG.mZI", true},
      {"", "", true},
      {"song.mv", "SONG.MVI", false},
      {"song.mvi", "SONG.MVI ", false},
      {"song.upi", "SONG.MPI", false},
      // Only a to z match their capitals; other bytes 0x20 apart do not.
      {"[", "{", false},
      {"@", "`", false},
      {"~", "^", false},
      // Bytes are compared one by one, so the second byte of a double-byte
      // character is a letter like any other.
      {"\x83\x61.mvi", "\x83\x41.MVI", true},
      {"\x82\xa0", "\x82\x80", false},
  };
  for (const Pair& p : pairs) {
    EXPECT_EQ(names_equal_ignoring_case(p.first, p.second), p.equal)
        << p.first << " / " << p.second;
    EXPECT_EQ(names_equal_ignoring_case(p.second, p.first), p.equal)
        << p.second << " / " << p.first;
  }
}

// Only p, v and z, in either case, are kept as the middle letter of the
// intermediate's extension; any other second byte of the source's extension
// gives v.
TEST(Driver, MiddleLetterOfTheExtensionIsPVOrZ) {
  const std::string_view kept = "pPvVzZ";
  for (int byte = 1; byte < 256; ++byte) {
    const char middle = static_cast<char>(byte);
    if (middle == '/' || middle == '\\' || middle == '.') {
      continue;  // these change the name's shape, not its extension
    }
    const std::string source = std::string("song.u") + middle + "i";
    std::string output_name;
    std::string base_name;
    derive_output_name(source, output_name, base_name);
    const char expected = kept.find(middle) == std::string_view::npos ? 'v' : middle;
    EXPECT_EQ(output_name, std::string("song.m") + expected + "i") << "byte " << byte;
    EXPECT_EQ(base_name, source);
  }
}

TEST(Driver, OtherLettersInTheMiddleGiveV) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"song.uxi", "song.mvi"}, {"song.uXi", "song.mvi"}, {"song.uqi", "song.mvi"},
      {"song.uyi", "song.mvi"}, {"song.uYi", "song.mvi"}, {"song.uai", "song.mvi"},
      {"song.umi", "song.mvi"}, {"song.uMi", "song.mvi"}, {"song.u1i", "song.mvi"},
      {"song.uoi", "song.mvi"}, {"song.uwi", "song.mvi"}, {"song.uui", "song.mvi"},
      {"song.upi", "song.mpi"}, {"song.uPi", "song.mPi"}, {"song.uvi", "song.mvi"},
      {"song.uVi", "song.mVi"}, {"song.uzi", "song.mzi"}, {"song.uZi", "song.mZi"},
  };
  for (const auto& [source, output] : cases) {
    std::string output_name;
    std::string base_name;
    derive_output_name(source, output_name, base_name);
    EXPECT_EQ(output_name, output) << source;
  }
}

}  // namespace
}  // namespace vodiv
