/*
 * Prints the banner, then the usage, into one sink and checks that each adds exactly its own text
 * in a single write.
 */
#include "driver/banner.h"

#include <gtest/gtest.h>

#include "support/byte_doubles.h"
#include "support/tool_texts.h"

namespace vodiv {
namespace {

TEST(Banner, BannerAndUsageAreEachOneWriteOfTheirText) {
  CaptureSink sink;
  const Console out{&sink, Charset::SHIFT_JIS};
  print_banner(out);
  EXPECT_EQ(sink.text(), tool_text::kBanner);
  EXPECT_EQ(sink.writes(), 1u);
  print_usage(out);
  EXPECT_EQ(sink.text(), tool_text::kBanner + tool_text::kUsage);
  EXPECT_EQ(sink.writes(), 2u);
}

}  // namespace
}  // namespace vodiv
