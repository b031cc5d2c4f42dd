#include "convert/convert_file.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "host/mapping_posix.h"
#include "host/processors.h"
#include "support/byte_doubles.h"
#include "support/tool_texts.h"
#include "support/work_files.h"

namespace vodiv {
namespace {

// The song's file, which shrinks to `keep` bytes as soon as it is mapped,
// before any of it is looked at: no thread can have read what it loses.
class ShrinkingSource final : public ByteSource {
 public:
  ShrinkingSource(const std::string& path, off_t keep)
      : path_(path), keep_(keep), descriptor_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~ShrinkingSource() override { close(descriptor_); }
  ShrinkingSource(const ShrinkingSource&) = delete;
  ShrinkingSource& operator=(const ShrinkingSource&) = delete;

  ReadResult read(char* data, size_t size) override {
    const ssize_t got = ::read(descriptor_, data, size);
    return got < 0 ? ReadResult{0, true} : ReadResult{static_cast<size_t>(got), false};
  }
  std::unique_ptr<SourceView> view_whole() override {
    std::unique_ptr<SourceView> view = map_whole_file(descriptor_);
    mapped_ = view != nullptr;
    if (truncate(path_.c_str(), keep_) != 0) {
      mapped_ = false;
    }
    return view;
  }
  bool mapped() const { return mapped_; }

 private:
  std::string path_;
  off_t keep_;
  int descriptor_;
  bool mapped_ = false;
};

// A song that shrinks while the threads read it in place is a read error:
// the process lives on, says so once, and the intermediate file keeps what
// it had, with no new file left beside it.
TEST(ConvertFile, ASourceThatShrinksWhileMappedIs103AndLeavesTheOldFile) {
  if (usable_processors() < 3) {
    GTEST_SKIP() << "the song is converted in place only on three processors or more";
  }
  const std::filesystem::path dir = make_scratch_directory("vodiv-shrink");
  ASSERT_FALSE(dir.empty());
  std::string song;
  while (song.size() < (9u << 20)) {
    song += "'A l8 {ce}4 c d e {ceg}8\n";
  }
  const std::string path = (dir / "song.upi").string();
  write_file(path, song);
  write_file(dir / "SONG.MPI", "the old intermediate file\r\n");
  for (const off_t keep : {off_t{0}, off_t{5} << 20}) {
    SCOPED_TRACE("shrunk to " + std::to_string(keep));
    write_file(path, song);
    auto shrinking = std::make_unique<ShrinkingSource>(path, keep);
    ShrinkingSource& source_bytes = *shrinking;
    SourceFile source;
    source.bytes = std::move(shrinking);
    source.size = song.size();
    CaptureSink err;
    FileIdentity written;
    const ResultCode result =
        convert_file(source, name_conversion(path), Console{&err, Charset::SHIFT_JIS}, written);
    ASSERT_TRUE(source_bytes.mapped());
    EXPECT_EQ(result, ResultCode::SOURCE_NOT_OPENED);
    EXPECT_EQ(err.text(), tool_text::k103);
    const Files files = list_files(dir);
    EXPECT_EQ(files.size(), 2u);
    EXPECT_EQ(files.at("SONG.MPI"), "the old intermediate file\r\n");
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vodiv
#endif
