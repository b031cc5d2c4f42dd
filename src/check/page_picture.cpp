/*
 * Draws the inline SVG pictures: a bend as a staircase of pitch over time, and continuous notes as
 * a row of bars. Both map clocks to pixels through a BendPlot, which must be built before anything
 * is placed. A picture is opened with its text alternative, then axes and shapes are appended to
 * the same string, and the public function closes the svg element. SVG paints in document order,
 * so the order of the calls decides what lies on top.
 */
#include "check/page_picture.h"

#include <algorithm>
#include <cstdint>

#include "check/markup.h"
#include "check/page_messages.h"
#include "diag/text_pieces.h"
#include "host/charset.h"

namespace vodiv {

namespace {

// The picture's size and its plot area, in pixels.
constexpr int kWidth = 560;
// The axis title sits 36 pixels below the bend's clock axis, at 218, so it just fits within this
// height.
constexpr int kBendHeight = 230;
constexpr int kSharesHeight = 120;
constexpr int kLeft = 72;
// The margin to the right of the plot holds the second note's name, which starts 6 pixels past
// this edge.
constexpr int kRight = kWidth - 56;
constexpr int kTop = 24;
constexpr int kBottom = kBendHeight - 48;
// Labels closer than this to another are left out rather than overlapped.
constexpr int kLabelRoom = 28;
// A bend's vertical axis is labelled at no more ticks than this.
constexpr int kMostTicks = 12;

std::string token(const BraceExplanation& explanation, size_t index) {
  return shift_jis_to_utf8_replacing(explanation.notes.tokens[index]);
}

// Where a bend's clocks and units fall on the picture.
struct BendPlot {
  // At least 1, because x() divides by it.
  int64_t clocks = 1;
  int64_t distance = 0;
  bool rising = true;

  // Multiplying before dividing keeps the precision: clock 24 of 96 gives 72 + 24 * 432 / 96 =
  // 180.
  int x(int64_t clock) const { return kLeft + static_cast<int>(clock * (kRight - kLeft) / clocks); }
  // `moved` units from the first note; the lower note is at the bottom.
  int y(int64_t moved) const {
    // With no distance there is nothing to scale and the division would be by zero, so everything
    // lies on the middle line.
    if (distance <= 0) {
      return (kTop + kBottom) / 2;
    }
    const int64_t level = rising ? moved : distance - moved;
    return kBottom - static_cast<int>(level * (kBottom - kTop) / distance);
  }
};

BendPlot bend_plot(const BraceExplanation& explanation) {
  // A length of zero is raised to 1 for the division in x(). Two equal pitches count as rising.
  return BendPlot{std::max<int64_t>(explanation.suffix.count, 1), explanation.bend.distance,
                  explanation.notes.end_pitch >= explanation.notes.start_pitch};
}

// The units moved once `step` steps (from 1) have been taken.
int64_t moved_after(const BendFigures& bend, int step) {
  // The last step is cut short at the end note: distance 10 at rate 3 moves 3, 6, 9, then 10.
  // Widening to 64 bits first keeps the product from overflowing.
  return std::min<int64_t>(bend.distance, int64_t{step} * bend.rate);
}

// The clock of a step (from 1): the first comes as the delay ends.
int64_t step_clock(const BraceSuffix& suffix, int step) {
  // With delay 12 and speed 2, step 3 comes at 12 + 2 * 2 = 16.
  return int64_t{suffix.delay} + int64_t{step - 1} * suffix.speed;
}

// The clock at which the pitch first stands on the end note.
int reached_at(const BraceExplanation& explanation) {
  const BendFigures& bend = explanation.bend;
  // Steps past the end note do not count, as the first one to cover the distance returns. If none
  // does, or there are no steps, the full length is the answer.
  for (int step = 1; step <= bend.steps; ++step) {
    if (moved_after(bend, step) >= bend.distance) {
      return static_cast<int>(step_clock(explanation.suffix, step));
    }
  }
  return explanation.suffix.count;
}

// Only the text is escaped; the attributes go in as they are and must already be valid markup.
void append_text(std::string& out, std::string_view attributes, std::string_view text) {
  out += "<text ";
  out += attributes;
  out += '>';
  append_escaped(out, text);
  out += "</text>";
}

std::string at(int x, int y) {
  return join("x=\"", number(x), "\" y=\"", number(y), "\"");
}

struct Segment {
  int x1;
  int y1;
  int x2;
  int y2;
};

void append_line(std::string& out, std::string_view kind, const Segment& segment) {
  out +=
      join("<line class=\"", kind, "\" x1=\"", number(segment.x1), "\" y1=\"", number(segment.y1),
           "\" x2=\"", number(segment.x2), "\" y2=\"", number(segment.y2), "\"></line>");
}

// The text alternative is both the picture's name and its tooltip.
void open_picture(std::string& out, int height, std::string_view alternative) {
  // The svg element is left open, and the caller appends its closing tag after the shapes.
  out += join(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"picture\" role=\"img\" viewBox=\"0 0 ",
      number(kWidth), " ", number(height), "\" aria-label=\"");
  append_escaped(out, alternative);
  out += "\"><title>";
  append_escaped(out, alternative);
  out += "</title>";
}

// Clock labels along the bottom: 0, the ones given, the last; none crowded.
void append_clock_axis(std::string& out, const BendPlot& plot, int64_t marked, int axis_y,
                       MessageLanguage language) {
  append_line(out, "axis", {kLeft, axis_y, kRight, axis_y});
  for (const int64_t clock : {int64_t{0}, marked, plot.clocks}) {
    const int x = plot.x(clock);
    // The two ends are exempt, so only the marked clock can be dropped. Of 96 clocks, a mark at 6
    // falls 27 pixels from the left and is left out, while one at 7 falls 31 pixels away and
    // stays. A mark beyond the last clock is dropped as well.
    const bool crowded =
        clock != 0 && clock != plot.clocks && (x - kLeft < kLabelRoom || kRight - x < kLabelRoom);
    // A negative mark means there is none to label.
    if (clock < 0 || crowded) {
      continue;
    }
    append_line(out, "tick", {x, axis_y, x, axis_y + 5});
    append_text(out, join(at(x, axis_y + 18), " class=\"tick-label\" text-anchor=\"middle\""),
                number(clock));
  }
  append_text(
      out,
      join(at((kLeft + kRight) / 2, axis_y + 36), " class=\"axis-title\" text-anchor=\"middle\""),
      page_text(PageText::CLOCKS_AXIS, language));
}

// Semitones from the lower note, or the two notes' tone periods.
void append_pitch_axis(std::string& out, const BraceExplanation& explanation, const BendPlot& plot,
                       MessageLanguage language) {
  append_line(out, "axis", {kLeft, kTop, kLeft, kBottom});
  const bool semitones = explanation.bend_mode == BEND_SEMITONE;
  const BendFigures& bend = explanation.bend;
  // Rounds up, so 13 semitones are labelled at every second one and 25 at every third. The minimum
  // of 1 matters: with 0 semitones the division gives 0 and the loop below would never advance.
  const int every = semitones ? std::max(1, (bend.semitones + kMostTicks - 1) / kMostTicks) : 1;
  const int ticks = semitones ? bend.semitones : 1;
  for (int tick = 0; tick <= ticks; tick += every) {
    const int64_t level = semitones ? int64_t{tick} * kUnitsPerSemitone : tick * bend.distance;
    // The level counts up from the lower note, but y() counts from the first note. Turning it
    // round for a falling bend cancels the turn inside y(), so tick 0 stays at the bottom either
    // way.
    const int y = plot.y(plot.rising ? level : plot.distance - level);
    const int64_t label = semitones ? tick : (tick == 0 ? bend.lower_period : bend.upper_period);
    append_line(out, "tick", {kLeft - 5, y, kLeft, y});
    append_text(out, join(at(kLeft - 8, y + 4), " class=\"tick-label\" text-anchor=\"end\""),
                number(label));
  }
  const int middle = (kTop + kBottom) / 2;
  append_text(out,
              join(at(16, middle),
                   " class=\"axis-title\" text-anchor=\"middle\" transform=\"rotate(-90 16 ",
                   number(middle), ")\""),
              page_text(semitones ? PageText::SEMITONES_AXIS : PageText::PERIOD_AXIS, language));
}

// The pitch as a line, then a circle where each step lands.
void append_pitch(std::string& out, const BraceExplanation& explanation, const BendPlot& plot) {
  const BraceSuffix& suffix = explanation.suffix;
  const BendFigures& bend = explanation.bend;
  // The circles are gathered apart because the path's attribute is still being written, and they
  // go after it so that they are painted over the line.
  std::string steps;
  out += join("<path class=\"pitch\" d=\"M", number(plot.x(0)), " ", number(plot.y(0)));
  for (int step = 1; step <= bend.steps; ++step) {
    const int x = plot.x(step_clock(suffix, step));
    const int y = plot.y(moved_after(bend, step));
    // Across to the step's clock at the old pitch, then straight to the new one, which makes the
    // staircase.
    out += join(" H", number(x), " V", number(y));
    steps += join("<circle class=\"step\" cx=\"", number(x), "\" cy=\"", number(y),
                  "\" r=\"3\"></circle>");
  }
  // Holds the last pitch to the end of the construct.
  out += join(" H", number(plot.x(plot.clocks)), "\"></path>");
  out += steps;
}

}  // namespace

void append_bend_picture(std::string& out, const PictureRequest& request) {
  const BraceExplanation& explanation = request.explanation;
  const BendPlot plot = bend_plot(explanation);
  // Both strings must outlive the facts, which only view them. The explanation needs at least two
  // tokens.
  const std::string first = token(explanation, 0);
  const std::string second = token(explanation, 1);
  const BendPictureFacts facts{first, second, reached_at(explanation)};
  open_picture(out, kBendHeight, bend_picture_text(explanation, facts, request.language));
  append_pitch_axis(out, explanation, plot, request.language);
  append_clock_axis(out, plot, explanation.suffix.delay, kBottom, request.language);
  const int end_y = plot.y(plot.distance);
  const int delay_x = plot.x(explanation.suffix.delay);
  append_line(out, "held", {delay_x, kTop, delay_x, kBottom});
  append_line(out, "end-note", {kLeft, end_y, kRight, end_y});
  append_text(out, join(at(kRight + 6, end_y + 4), " class=\"note-name\""), second);
  // The name goes above the starting line when rising and below it when falling, which keeps it
  // inside the plot in both cases.
  append_text(out, join(at(kLeft + 6, plot.y(0) + (plot.rising ? -8 : 16)), " class=\"note-name\""),
              first);
  append_pitch(out, explanation, plot);
  out += "</svg>";
}

void append_shares_picture(std::string& out, const PictureRequest& request) {
  const BraceExplanation& explanation = request.explanation;
  const std::vector<size_t>& shares = explanation.shares;
  size_t total = 0;
  for (const size_t share : shares) {
    total += share;
  }
  // The longer of the shares' sum and the written count sets the scale, so no bar runs past the
  // right edge. The zero distance is harmless, as only x() is used here.
  const BendPlot plot{static_cast<int64_t>(std::max<size_t>({total, explanation.suffix.count, 1})),
                      0, true};
  open_picture(out, kSharesHeight, shares_picture_text(explanation, request.language));
  constexpr int kBarTop = 16;
  constexpr int kBarHeight = 40;
  size_t start = 0;
  for (size_t idx = 0; idx < shares.size(); ++idx) {
    const int x = plot.x(static_cast<int64_t>(start));
    // Both edges come from running totals, so neighbours meet exactly. Shares 4, 3 and 3 give
    // widths 172, 130 and 130, filling all 432 pixels; rounding each width by itself would give
    // 430.
    const int end = plot.x(static_cast<int64_t>(start + shares[idx]));
    // A bar narrower than a pixel is still drawn one pixel wide, so that it can be seen.
    out += join("<rect class=\"share", idx % 2 == 0 ? "" : " other", "\" ", at(x, kBarTop),
                " width=\"", number(std::max(end - x, 1)), "\" height=\"", number(kBarHeight),
                "\"></rect>");
    const std::string name = token(explanation, idx);
    // A narrow bar goes without its name and clocks, though the text alternative still lists them.
    if (end - x >= kLabelRoom) {
      append_text(
          out,
          join(at((x + end) / 2, kBarTop + 25), " class=\"share-name\" text-anchor=\"middle\""),
          name);
      append_text(out,
                  join(at((x + end) / 2, kBarTop + kBarHeight + 16),
                       " class=\"tick-label\" text-anchor=\"middle\""),
                  number(shares[idx]));
    }
    start += shares[idx];
  }
  // There is no delay to mark, hence -1. The axis lies at 80, below the share labels at 72.
  append_clock_axis(out, plot, -1, kBarTop + kBarHeight + 24, request.language);
  out += "</svg>";
}

}  // namespace vodiv
