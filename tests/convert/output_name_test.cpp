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

constexpr NameCodePage kCodePages[] = {NameCodePage::BYTEWISE, NameCodePage::CP932};

const char* code_page_name(NameCodePage code_page) {
  return code_page == NameCodePage::CP932 ? "code page 932" : "byte by byte";
}

void expect_names(const NameCase& c, NameCodePage code_page) {
  SCOPED_TRACE(code_page_name(code_page));
  std::string output_name;
  std::string base_name;
  derive_output_name(c.source, output_name, base_name, code_page);
  EXPECT_EQ(base_name, c.base_name);
  EXPECT_EQ(output_name, c.output_name);
  upper_case_file_part(output_name, code_page);
  EXPECT_EQ(output_name, c.upper_cased);
  EXPECT_EQ(names_equal_ignoring_case(c.source, output_name, code_page), c.refused);
}

// ASCII names come out the same in every code page.
TEST_P(OutputName, DerivesNameBaseAndRefusal) {
  for (const NameCodePage code_page : kCodePages) {
    expect_names(GetParam(), code_page);
  }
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
  };
  for (const NameCodePage code_page : kCodePages) {
    for (const Pair& p : pairs) {
      EXPECT_EQ(names_equal_ignoring_case(p.first, p.second, code_page), p.equal)
          << p.first << " / " << p.second << ", " << code_page_name(code_page);
      EXPECT_EQ(names_equal_ignoring_case(p.second, p.first, code_page), p.equal)
          << p.second << " / " << p.first << ", " << code_page_name(code_page);
    }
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
    derive_output_name(source, output_name, base_name, NameCodePage::BYTEWISE);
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
    derive_output_name(source, output_name, base_name, NameCodePage::BYTEWISE);
    EXPECT_EQ(output_name, output) << source;
  }
}

// Names with double-byte characters, read byte by byte (as UTF-8 names
// must be) and in code page 932, where the second byte of a character is
// neither a letter nor a separator.
struct CodePageCase {
  const char* name;
  std::string_view source;
  NameCase bytewise;  // its source is unused
  NameCase cp932;
};

class OutputNameByCodePage : public testing::TestWithParam<CodePageCase> {};

TEST_P(OutputNameByCodePage, KeepsDoubleByteCharactersWhole) {
  const CodePageCase& c = GetParam();
  NameCase bytewise = c.bytewise;
  NameCase cp932 = c.cp932;
  bytewise.source = cp932.source = c.source;
  expect_names(bytewise, NameCodePage::BYTEWISE);
  expect_names(cp932, NameCodePage::CP932);
}

// ツ is 83 63, 表 is 95 5C, ソ is 83 5C, ャ is 83 61; in UTF-8 ツ is E3 83 84.
INSTANTIATE_TEST_SUITE_P(
    Driver, OutputNameByCodePage,
    testing::Values(
        CodePageCase{"SecondByteIsALetter",
                     "\x83\x63.upi",
                     {"", "\x83\x63.upi", "\x83\x63.mpi", "\x83\x43.MPI", false},
                     {"", "\x83\x63.upi", "\x83\x63.mpi", "\x83\x63.MPI", false}},
        CodePageCase{"SecondByteIsABackslash",
                     "ab\x95\\cd.upi",
                     {"", "cd.upi", "ab\x95\\cd.mpi", "ab\x95\\CD.MPI", false},
                     {"", "ab\x95\\cd.upi", "ab\x95\\cd.mpi", "AB\x95\\CD.MPI", false}},
        CodePageCase{"BackslashAtTheEndOfTheStem",
                     "dir/\x83\\a.upi",
                     {"", "a.upi", "dir/\x83\\a.mpi", "dir/\x83\\A.MPI", false},
                     {"", "\x83\\a.upi", "dir/\x83\\a.mpi", "dir/\x83\\A.MPI", false}},
        CodePageCase{"LetterAfterTheBackslash",
                     "\x95\\abc.upi",
                     {"", "abc.upi", "\x95\\abc.mpi", "\x95\\ABC.MPI", false},
                     {"", "\x95\\abc.upi", "\x95\\abc.mpi", "\x95\\ABC.MPI", false}},
        // The extension's second character follows a double-byte first one.
        CodePageCase{"DoubleByteFirstInTheExtension",
                     "song.\x83\x70i",
                     {"", "song.\x83\x70i", "song.mpi", "SONG.MPI", false},
                     {"", "song.\x83\x70i", "song.mvi", "SONG.MVI", false}},
        CodePageCase{"DoubleByteThenP",
                     "song.\x83\x63p",
                     {"", "song.\x83\x63p", "song.mvi", "SONG.MVI", false},
                     {"", "song.\x83\x63p", "song.mpi", "SONG.MPI", false}},
        // A lead byte with no possible second byte after it stands alone.
        CodePageCase{"LeadByteBeforeADot",
                     "a\x83.upi",
                     {"", "a\x83.upi", "a\x83.mpi", "A\x83.MPI", false},
                     {"", "a\x83.upi", "a\x83.mpi", "A\x83.MPI", false}},
        CodePageCase{"LeadByteAtTheEnd",
                     "song\x83",
                     {"", "song\x83", "song\x83.mvi", "SONG\x83.MVI", false},
                     {"", "song\x83", "song\x83.mvi", "SONG\x83.MVI", false}},
        // The same file either way: the source's own name comes back.
        CodePageCase{"SameFileWithDoubleByteName",
                     "\x83\x61.mvi",
                     {"", "\x83\x61.mvi", "\x83\x61.mvi", "\x83\x41.MVI", true},
                     {"", "\x83\x61.mvi", "\x83\x61.mvi", "\x83\x61.MVI", true}},
        // UTF-8 has no byte below 0x80 inside a character: read byte by byte it is whole.
        CodePageCase{"Utf8Name",
                     "\xe3\x83\x84.upi",
                     {"", "\xe3\x83\x84.upi", "\xe3\x83\x84.mpi", "\xe3\x83\x84.MPI", false},
                     {"", "\xe3\x83\x84.upi", "\xe3\x83\x84.mpi", "\xe3\x83\x84.MPI", false}}),
    [](const testing::TestParamInfo<CodePageCase>& info) { return std::string(info.param.name); });

// A second byte that is a letter is compared exactly in code page 932, and
// as a letter byte by byte.
TEST(Driver, SameNameInCodePage932ComparesSecondBytesExactly) {
  struct Pair {
    std::string_view first;
    std::string_view second;
    bool bytewise;
    bool cp932;
  };
  const Pair pairs[] = {
      {"\x83\x61.mvi", "\x83\x41.MVI", true, false},
      {"\x83\x61.mvi", "\x83\x61.MVI", true, true},
      {"\x82\xa0", "\x82\x80", false, false},
      {"a\x83.mvi", "A\x83.MVI", true, true},
  };
  for (const Pair& p : pairs) {
    EXPECT_EQ(names_equal_ignoring_case(p.first, p.second, NameCodePage::BYTEWISE), p.bytewise)
        << p.first << " / " << p.second;
    EXPECT_EQ(names_equal_ignoring_case(p.first, p.second, NameCodePage::CP932), p.cp932)
        << p.first << " / " << p.second;
  }
}

}  // namespace
}  // namespace vodiv
