#if !defined(_WIN32)
#include "host/mapping_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/work_files.h"

namespace vodiv {
namespace {

class MappingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_scratch_directory("vodiv-mapping");
    ASSERT_FALSE(dir_.empty());
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A file of `size` bytes that differ from their neighbours, opened to read.
  int make_file(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
      bytes[i] = static_cast<char>('a' + i % 23);
    }
    write_file(path(), bytes);
    return open(path().c_str(), O_RDONLY | O_CLOEXEC);
  }
  std::string path() const { return (dir_ / "SONG.UPI").string(); }

  std::filesystem::path dir_;
  size_t page_ = 4096;
};

// A file that fills its last page exactly still has readable padding.
TEST_F(MappingTest, SeesTheWholeFileFollowedByReadablePadding) {
  for (const size_t size : {page_ * 3, page_ * 3 - 5, size_t{1}}) {
    const int descriptor = make_file(size);
    ASSERT_GE(descriptor, 0);
    const auto view = map_whole_file(descriptor);
    close(descriptor);
    ASSERT_NE(view, nullptr);
    const std::string_view bytes = view->bytes();
    ASSERT_EQ(bytes.size(), size);
    EXPECT_EQ(bytes, read_file(path()));
    for (size_t i = 0; i < SourceView::kPadding; ++i) {
      EXPECT_EQ(bytes.data()[size + i], '\0');
    }
    view->done_before(size);  // pages given back read the same again
    EXPECT_EQ(bytes, read_file(path()));
    EXPECT_FALSE(view->failed());
  }
}

// What a shrinking file takes away reads as zeros, the view has failed,
// and the process goes on; the bytes still there are the file's.
TEST_F(MappingTest, AFileThatShrinksUnderTheViewFailsItAndEndsNothing) {
  const int descriptor = make_file(page_ * 8);
  ASSERT_GE(descriptor, 0);
  const std::string before = read_file(path());
  {
    const auto view = map_whole_file(descriptor);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(map_whole_file(descriptor), nullptr);  // one at a time
    ASSERT_EQ(truncate(path().c_str(), static_cast<off_t>(page_ * 2 + 10)), 0);
    const std::string_view bytes = view->bytes();
    EXPECT_EQ(bytes.substr(0, page_ * 2 + 10), std::string_view(before).substr(0, page_ * 2 + 10));
    EXPECT_FALSE(view->failed());
    EXPECT_EQ(bytes[page_ * 5], '\0');
    EXPECT_TRUE(view->failed());
    EXPECT_EQ(bytes.substr(page_ * 3), std::string(page_ * 5, '\0'));
  }
  const auto again = map_whole_file(descriptor);
  close(descriptor);
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->failed());
  EXPECT_EQ(again->bytes().size(), page_ * 2 + 10);
}

TEST_F(MappingTest, WritesAtPlacesInAnyOrder) {
  const int descriptor = open(path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(descriptor, 0);
  const std::string_view world[] = {"wo", "", "rld"};
  const std::string_view hello[] = {"hello "};
  EXPECT_TRUE(write_all_at(descriptor, 6, world, true));
  EXPECT_TRUE(write_all_at(descriptor, 0, hello, true));
  EXPECT_TRUE(write_all_at(descriptor, 11, {}, true));
  close(descriptor);
  EXPECT_EQ(read_file(path()), "hello world");
  EXPECT_FALSE(write_all_at(-1, 0, hello, true));
}

}  // namespace
}  // namespace vodiv
#endif
