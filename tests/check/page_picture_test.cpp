// The pictures of the cards, read back from their SVG: a bend is held for
// its delay, steps as often as --explain counts, and never goes past its
// end note; continuous notes get one piece of the bar each.
#include "check/page_picture.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace vodiv {
namespace {

size_t count_of(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t pos = text.find(piece); pos != std::string::npos; pos = text.find(piece, pos + 1)) {
    ++count;
  }
  return count;
}

int attribute(const std::string& svg, const std::string& element, const std::string& name) {
  const std::regex pattern("<[a-z]+ class=\"" + element + "\"[^>]* " + name + "=\"(-?[0-9]+)\"");
  std::smatch match;
  EXPECT_TRUE(std::regex_search(svg, match, pattern)) << element << " " << name;
  return match.empty() ? 0 : std::stoi(match[1]);
}

// The corners of the pitch's line, from its path of M, H and V.
struct Corner {
  int x;
  int y;
};

std::vector<Corner> pitch_corners(const std::string& svg) {
  std::smatch match;
  EXPECT_TRUE(std::regex_search(svg, match, std::regex("class=\"pitch\" d=\"([^\"]*)\"")));
  std::vector<Corner> corners;
  const std::string path = match.empty() ? "" : match[1].str();
  const std::regex piece("([MHV])(-?[0-9]+)( (-?[0-9]+))?");
  for (auto it = std::sregex_iterator(path.begin(), path.end(), piece);
       it != std::sregex_iterator(); ++it) {
    const int value = std::stoi((*it)[2]);
    const char command = (*it)[1].str()[0];
    if (command == 'M') {
      corners.push_back({value, std::stoi((*it)[4])});
    } else {
      const Corner last = corners.back();
      corners.push_back(command == 'H' ? Corner{value, last.y} : Corner{last.x, value});
    }
  }
  return corners;
}

FileSettings period_settings() {
  FileSettings settings;
  settings.bend_mode = BEND_PERIOD;
  return settings;
}

TEST(PagePicture, ABendIsHeldThenStepsUpToItsEndNoteAndNoFurther) {
  struct Case {
    std::string line;
    FileSettings settings;
  };
  const Case cases[] = {
      {"{ce}4,10,5", {}},
      {"{ec}4,10,5", {}},               // falling
      {"{c>c}2,16,2", {}},              // an octave
      {"{cc+}1", {}},                   // the end note reached long before the last step
      {"{cc}4", {}},                    // no distance at all
      {"{ce}4,,3", period_settings()},  // tone periods
      {"{ec}4,3", period_settings()},   // falling in tone periods
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.line);
    const BraceExplanation explanation = explain_brace(test.line, 0, test.settings);
    ASSERT_TRUE(explanation.expands);
    std::string svg;
    append_bend_picture(svg, PictureRequest{explanation, MessageLanguage::ENGLISH});
    EXPECT_EQ(count_of(svg, "class=\"step\""), static_cast<size_t>(explanation.bend.steps));
    EXPECT_EQ(count_of(svg, "<title>"), 1u);

    const std::vector<Corner> corners = pitch_corners(svg);
    ASSERT_GE(corners.size(), 3u);
    const int end_y = attribute(svg, "end-note", "y1");
    const int held_x = attribute(svg, "held", "x1");
    // Held at the first note until the delay ends.
    EXPECT_EQ(corners[1].y, corners[0].y);
    EXPECT_EQ(corners[1].x, held_x);
    // Every step moves towards the end note, never past it, and reaches it.
    const bool falling = end_y > corners[0].y;
    for (size_t idx = 1; idx < corners.size(); ++idx) {
      EXPECT_GE(corners[idx].x, corners[idx - 1].x);
      EXPECT_TRUE(falling ? corners[idx].y >= corners[idx - 1].y
                          : corners[idx].y <= corners[idx - 1].y);
      EXPECT_TRUE(falling ? corners[idx].y <= end_y : corners[idx].y >= end_y) << idx;
    }
    EXPECT_EQ(corners.back().y, end_y);
  }
}

TEST(PagePicture, ContinuousNotesGetOnePieceOfTheBarEach) {
  for (const std::string line : {"{ceg}4", "{cdefgab}#48", "{c+d-e}8."}) {
    SCOPED_TRACE(line);
    const BraceExplanation explanation = explain_brace(line, 0, FileSettings{});
    ASSERT_TRUE(explanation.expands);
    std::string svg;
    append_shares_picture(svg, PictureRequest{explanation, MessageLanguage::ENGLISH});
    EXPECT_EQ(count_of(svg, "<rect class=\"share"), explanation.shares.size());
    // The pieces lie end to end, each as wide as its share of the clocks.
    const std::regex piece("class=\"share[^\"]*\" x=\"([0-9]+)\" y=\"[0-9]+\" width=\"([0-9]+)\"");
    int next_x = -1;
    size_t idx = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), piece);
         it != std::sregex_iterator(); ++it, ++idx) {
      const int x = std::stoi((*it)[1]);
      EXPECT_TRUE(next_x < 0 || x == next_x) << idx;
      next_x = x + std::stoi((*it)[2]);
    }
    EXPECT_EQ(idx, explanation.shares.size());
  }
}

}  // namespace
}  // namespace vodiv
