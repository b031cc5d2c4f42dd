// Screen columns of records one after another: each walk goes on from the
// last record, and must give what a walk from the line's start gives.
#include "check/screen_column.h"

#include <gtest/gtest.h>

#include <string>

namespace vodiv {
namespace {

TEST(ScreenColumns, RecordsInAnyOrderOnOneLineAndTheNext) {
  // "'A<tab>日<tab>ｱ{ce}" then a second line; columns from 0.
  const std::string first = "'A\t\x93\xFA\t\xB1{ce}\n";
  const std::string second = "\tx";
  struct Step {
    uint64_t line_number;
    const std::string* line;
    size_t column, end_column;
    size_t screen, screen_end;
  };
  const Step steps[] = {
      {1, &first, 7, 11, 17, 21},   // the brace after the second tab and the katakana
      {1, &first, 7, 8, 17, 18},    // the same start again
      {1, &first, 3, 5, 8, 10},     // back to the Japanese character
      {1, &first, 11, 11, 21, 21},  // just past the construct
      {1, &first, 13, 15, 23, 25},  // past the line's end, a column a byte
      {2, &second, 1, 2, 8, 9},     // the next line starts afresh
      {2, &second, 0, 1, 0, 8},
  };
  ScreenColumns screen;
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.line_number << ":" << step.column);
    const ScreenSpan span = screen.span(step.line_number, *step.line, step.column, step.end_column);
    EXPECT_EQ(span.column, step.screen);
    EXPECT_EQ(span.end_column, step.screen_end);
  }
}

// A tab goes on to the next multiple of the tab stop that an editor sets.
TEST(ScreenColumns, TabsStopWhereTheEditorSetsThem) {
  // "\tx\t{ce}" with the brace at byte 3.
  const std::string line = "\tx\t{ce}\n";
  struct Case {
    size_t tab_stop;
    size_t screen;
  };
  for (const Case& test : {Case{8, 16}, Case{4, 8}, Case{2, 4}, Case{1, 3}, Case{3, 6}}) {
    ScreenColumns screen(test.tab_stop);
    const ScreenSpan span = screen.span(1, line, 3, 7);
    EXPECT_EQ(span.column, test.screen) << test.tab_stop;
    EXPECT_EQ(span.end_column, test.screen + 4) << test.tab_stop;
  }
}

}  // namespace
}  // namespace vodiv
