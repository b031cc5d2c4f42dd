/*
 * Builds the Markdown shown over an expanded construct, with the small text pictures in it. The
 * construct is explained again from the note's line, column and settings, and the title, heading,
 * table and words are joined from that, with the picture last in a fenced block. A bend has its
 * pitch drawn along the clocks; continuous notes get a bar for each share.
 */
#include "lsp/features/hover.h"

#include <algorithm>

#include "check/format.h"
#include "host/charset.h"
#include "lsp/features/lsp_messages.h"

namespace vodiv {

namespace {

// The widest picture, in columns: it must fit beside an editor's text.
constexpr size_t kPictureWidth = 48;
// The widest bar, in blocks; the largest share fills it and the others are scaled to it.
constexpr size_t kBarWidth = 24;
// More notes than this make a picture longer than it helps.
constexpr size_t kMostPictureNotes = 32;

// Eighths of a block, from the lowest to the full one.
constexpr std::string_view kLevels[] = {"\xE2\x96\x81", "\xE2\x96\x82", "\xE2\x96\x83",
                                        "\xE2\x96\x84", "\xE2\x96\x85", "\xE2\x96\x86",
                                        "\xE2\x96\x87", "\xE2\x96\x88"};
constexpr std::string_view kFullBlock = "\xE2\x96\x88";

std::string token_text(const BraceExplanation& explanation, size_t index) {
  return shift_jis_to_utf8_replacing(explanation.notes.tokens[index]);
}

// Writes `label` into `line` at `at`, unless it would run into what is
// there already or off the end.
void put_label(std::string& line, size_t at, const std::string& label) {
  if (at + label.size() > line.size()) {
    return;
  }
  // The check takes in one column on each side, so that two labels never run together into one
  // number.
  const size_t from = at == 0 ? 0 : at - 1;
  for (size_t pos = from; pos < at + label.size() + 1 && pos < line.size(); ++pos) {
    if (line[pos] != ' ') {
      return;
    }
  }
  line.replace(at, label.size(), label);
}

// For a line of spaces alone the search gives npos, and npos + 1 is 0, so the whole line is
// erased.
std::string trimmed(std::string line) {
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

}  // namespace

// After the delay, every `speed` clocks the pitch moves by the rate, until
// it has gone the whole distance.
std::string bend_picture(const BraceExplanation& explanation) {
  const BraceSuffix& suffix = explanation.suffix;
  const BendFigures& bend = explanation.bend;
  // At least 1, because the clocks are divided by below.
  const size_t clocks = std::max<size_t>(suffix.count, 1);
  const size_t width = std::min(clocks, kPictureWidth);
  const bool falling = explanation.notes.end_pitch < explanation.notes.start_pitch;
  const std::string first = token_text(explanation, 0);
  const std::string second = token_text(explanation, 1);
  // Counted in bytes, which are also columns as long as the token is ASCII; the scale below lines
  // up with the picture by it.
  const size_t margin = first.size() + 1;

  std::string line = first + ' ';
  for (size_t column = 0; column < width; ++column) {
    // Each column shows the pitch at its first clock: with 96 clocks in 48 columns, column 10
    // stands for clock 20.
    const size_t clock = column * clocks / width;
    int64_t moved = 0;
    if (clock >= suffix.delay && bend.rate > 0) {
      // The first step comes at the delay itself, hence the + 1. With a delay of 10 and a speed of
      // 5, clock 20 is at step 10 / 5 + 1 = 3; a rate of 51 has then moved 153. The speed must be
      // at least 1.
      const auto steps = static_cast<int64_t>((clock - suffix.delay) / suffix.speed + 1);
      // The last step may overshoot: four steps of 51 make 204, which a distance of 200 cuts to
      // 200.
      moved = std::min<int64_t>(bend.distance, steps * bend.rate);
    }
    // Scaled to the eight levels 0 to 7: 153 of a distance of 400 gives 1071 / 400 = 2. A falling
    // bend turns that into 5, so it starts at the full block and sinks.
    size_t level = bend.distance <= 0 ? 0 : static_cast<size_t>(moved * 7 / bend.distance);
    if (falling) {
      level = 7 - level;
    }
    line += kLevels[level];
  }
  line += ' ';
  line += second;

  std::string scale(margin + width + 4, ' ');
  put_label(scale, margin, "0");
  // The same scaling as the columns, the other way: a delay of 10 in 96 clocks falls at column 5.
  const size_t delay_column = suffix.delay * width / clocks;
  if (delay_column > 0 && delay_column < width) {
    put_label(scale, margin + delay_column, std::to_string(suffix.delay));
  }
  const std::string end = std::to_string(clocks);
  // Ends under the last column. Written last, it gives way to the labels before it: with a single
  // clock it would land on the "0" and is left out.
  put_label(scale, margin + width - std::min(width, end.size()), end);
  return line + '\n' + trimmed(scale) + '\n';
}

std::string shares_picture(const BraceExplanation& explanation) {
  const std::vector<size_t>& shares = explanation.shares;
  // An empty picture makes hover_markdown leave out the caption and the fenced block too.
  if (shares.empty() || shares.size() > kMostPictureNotes) {
    return {};
  }
  const size_t largest = std::max<size_t>(*std::max_element(shares.begin(), shares.end()), 1);
  std::vector<std::string> tokens;
  size_t token_width = 0;
  for (size_t idx = 0; idx < shares.size(); ++idx) {
    tokens.push_back(token_text(explanation, idx));
    token_width = std::max(token_width, tokens.back().size());
  }
  std::string picture;
  for (size_t idx = 0; idx < shares.size(); ++idx) {
    // Shares of 11, 10 and 11 give bars of 24, 10 * 24 / 11 = 21 and 24 blocks. A share of 0 still
    // gets one block.
    const size_t bar = std::max<size_t>(1, shares[idx] * kBarWidth / largest);
    picture += tokens[idx];
    picture.append(token_width - tokens[idx].size() + 1, ' ');
    for (size_t block = 0; block < bar; ++block) {
      picture += kFullBlock;
    }
    // Fills the bar's column to its full width, so that the numbers stand below each other.
    picture.append(kBarWidth - bar + 1, ' ');
    picture += std::to_string(shares[idx]);
    picture += '\n';
  }
  return picture;
}

std::string hover_markdown(const ExpansionNote& note) {
  std::string text = hover_title(shift_jis_to_utf8_replacing(source_bytes(note)),
                                 shift_jis_to_utf8_replacing(note.expansion));
  text += "\n\n";
  const BraceExplanation explanation = explain_brace(note.line, note.column, note.settings);
  // Without an expansion there are no figures to show, and the title is the whole hover.
  if (!explanation.expands) {
    return text;
  }
  std::string picture;
  std::string_view caption;
  if (explanation.notes.continuous) {
    text += continuous_heading(explanation);
    text += "\n\n";
    text += continuous_table(explanation);
    picture = shares_picture(explanation);
    caption = shares_picture_caption();
  } else {
    const BendFigures& bend = explanation.bend;
    const std::string first = token_text(explanation, 0);
    const std::string second = token_text(explanation, 1);
    text += explanation.bend_mode == BEND_SEMITONE ? semitone_bend_heading(first, second, bend)
                                                   : period_bend_heading(first, second, bend);
    text += "\n\n";
    text += bend_table(explanation.suffix, bend);
    picture = bend_picture(explanation);
    caption = bend_picture_caption();
  }
  // The table ends with its own newline; this one makes the blank line that ends the table in
  // Markdown.
  text += '\n';
  text += figure_words(explanation, note.settings);
  text += '\n';
  if (!picture.empty()) {
    text += '\n';
    text += caption;
    // Fenced, so that the spaces that line the picture up are kept.
    text += "\n\n```text\n";
    text += picture;
    text += "```\n";
  }
  return text;
}

}  // namespace vodiv
