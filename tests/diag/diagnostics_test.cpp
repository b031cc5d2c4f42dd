#include "diag/report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace vodiv {
namespace {

// Runs fn with a console writing into memory and returns what it wrote.
template <typename Fn>
std::string capture(Fn fn, Charset charset = Charset::SHIFT_JIS) {
  char* data = nullptr;
  size_t size = 0;
  std::FILE* stream = open_memstream(&data, &size);
  fn(Console{stream, charset});
  std::fclose(stream);
  std::string text(data, size);
  std::free(data);
  return text;
}

TEST(Report, WarningLinePadsTheNameAndZeroFillsTheLine) {
  EXPECT_EQ(capture([](const Console& c) {
              report_warning(c, {"SONG.MML", 7});
            }),
            "SONG.MML    (00007)  Warning : "
            "\x83\x4A\x83\x45\x83\x93\x83\x67\x90\x94\x82\xAA\x90\xAE\x90\x94\x92\x6C\x82\xC5\x82"
            "\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n");
}

TEST(Report, ScannerErrorHasHeaderEchoAndRightPointer) {
  std::string text = capture([](const Console& c) {
    report_source_error(c, {"SONG.MML", 3}, ResultCode::NUMBER_OVER_255, "'A l8 ",
                        PointerForm::RIGHT, "C300 c\n");
  });
  EXPECT_EQ(text,
            "SONG.MML    (00003)  Error 203\n "
            "\x90\x94\x92\x6C\x82\xAA 255 \x82\xF0\x89\x7A\x82\xA6\x82\xC4\x82\xA2\x82\xDC\x82\xB7"
            "\n\n'A l8 \n\x81\xA8 C300 c\n\n");
}

TEST(Report, LeftPointerFollowsTheEcho) {
  std::string text = capture([](const Console& c) {
    report_source_error(c, {"SONG.MML", 5}, ResultCode::RATE_TOO_LARGE, "'A {c>>c}16",
                        PointerForm::LEFT, " d\n");
  });
  EXPECT_EQ(text,
            "SONG.MML    (00005)  Error 209\n Pitch Bend \x82\xCC Rate "
            "\x82\xAA\x91\xE5\x82\xAB\x82\xAD\x82\xC8\x82\xE8\x89\xDF\x82\xAC\x82\xDC\x82\xB7"
            "\n\n'A {c>>c}16\x81\xA9\n    d\n\n");
}

TEST(Report, LongNamesAndLineNumbersArePrintedWhole) {
  std::string text = capture([](const Console& c) {
    report_error_header(c, {"A_VERY_LONG_NAME.UPI", 123456}, ResultCode::NO_MEMORY, 0);
  });
  EXPECT_EQ(text.substr(0, text.find('\n')), "A_VERY_LONG_NAME.UPI(123456)  Error 107");
}

TEST(Report, CountBelowOneNamesTheWholeNoteCount) {
  std::string text = capture([](const Console& c) {
    report_error_header(c, {"TWELVE__.UPI", 1}, ResultCode::COUNT_BELOW_1, 96);
  });
  EXPECT_EQ(text,
            "TWELVE__.UPI(00001)  Error 204\n "
            "\x83\x4A\x83\x45\x83\x93\x83\x67\x90\x94\x82\xAA 1 \x82\xF0\x89\xBA\x89\xF1\x82\xE8"
            "\x82\xDC\x82\xB7 (C96)\n\n");
}

TEST(Report, PlainMessageHasNoLineBreak) {
  std::string text = capture([](const Console& c) { report_plain(c, ResultCode::SAME_FILE); });
  EXPECT_EQ(text,
            "\x93\xFC\x97\xCD,\x8F\x6F\x97\xCD\x82\xAA\x93\xAF\x88\xEA\x83\x74\x83\x40\x83\x43\x83"
            "\x8B\x96\xBC\x82\xC5\x82\xB7");
}

// Under a UTF-8 locale the tool's own texts change encoding; the echoed source
// bytes and the base name do not.
TEST(Report, Utf8ConsoleConvertsOnlyTheToolsOwnTexts) {
  std::string text = capture(
      [](const Console& c) {
        report_source_error(c, {"\x83\x4A.UPI", 3}, ResultCode::NUMBER_OVER_255, "'A \x82\xA0 ",
                            PointerForm::RIGHT, "C300\n");
      },
      Charset::UTF8);
  EXPECT_EQ(text,
            "\x83\x4A.UPI      (00003)  Error 203\n "
            "\xE6\x95\xB0\xE5\x80\xA4\xE3\x81\x8C 255 "                     // 数値が
            "\xE3\x82\x92\xE8\xB6\x8A\xE3\x81\x88\xE3\x81\xA6\xE3\x81\x84"  // を越えてい
            "\xE3\x81\xBE\xE3\x81\x99"                                      // ます
            "\n\n'A \x82\xA0 \n\xE2\x86\x92 C300\n\n");
}

TEST(Report, Utf8LeftArrow) {
  std::string text = capture(
      [](const Console& c) {
        report_source_error(c, {"S", 1}, ResultCode::SHARE_BELOW_1, "e", PointerForm::LEFT, "");
      },
      Charset::UTF8);
  EXPECT_EQ(text.substr(text.find("\n\n") + 2), "e\xE2\x86\x90\n   \n");
}

}  // namespace
}  // namespace vodiv
