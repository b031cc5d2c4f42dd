/*
 * Turns the lines of a song into the data for an editor's outline and folding. OutlineBuilder
 * takes the lines in order and keeps at most one string, one comment run, one part run and one top
 * block open at a time, extending them or closing them into the SongOutline. Its finish must
 * follow the last line, or the stretches still open are lost. song_symbols, section_symbol and
 * folding_stretches then work from the finished outline without going back to the document.
 */
#include "lsp/features/song_outline.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "host/charset.h"
#include "host/shift_jis_encode.h"
#include "lsp/document/spanned_document.h"
#include "lsp/features/lsp_messages.h"

namespace vodiv {

namespace {

// A name longer than this says no more in an outline.
constexpr size_t kMostNameBytes = 80;

// An empty stretch counts as blank, which lets comment_line accept spans that touch.
bool blank_between(std::string_view text, size_t from, size_t to) {
  for (size_t pos = from; pos < to; ++pos) {
    if (text[pos] != ' ' && text[pos] != '\t') {
      return false;
    }
  }
  return true;
}

// A line of comments and blanks alone.
bool comment_line(const SpannedLine& line) {
  // A line without spans is no comment line, so a blank line ends a run of comments.
  if (line.starts_in_string || line.spans.empty()) {
    return false;
  }
  size_t at = 0;
  for (const LexicalSpan& span : line.spans) {
    // Anything but blanks between two comments disqualifies the line; the return below does the
    // same for what follows the last one.
    if (span.kind != SpanKind::COMMENT || !blank_between(line.text, at, span.start)) {
      return false;
    }
    at = span.end;
  }
  return blank_between(line.text, at, content_end(line));
}

const LexicalSpan* first_header(const SpannedLine& line) {
  for (const LexicalSpan& span : line.spans) {
    if (span.kind == SpanKind::PART_HEADER) {
      return &span;
    }
  }
  return nullptr;
}

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  // A byte that is not blank is known to exist by now, so the second search cannot fail.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The words of a block's first line: without the marks of a comment or a
// string around them, cut short at a character's end.
std::string block_name(const SpannedLine& line) {
  std::string_view words = trimmed(line.text.substr(0, content_end(line)));
  // A line '"Song" is named Song, and ;intro; is named intro.
  if (words.starts_with("'\"") || words.starts_with(";")) {
    words.remove_prefix(words[0] == ';' ? 1 : 2);
  }
  if (words.ends_with('"') || words.ends_with(';')) {
    words.remove_suffix(1);
  }
  words = trimmed(words);
  size_t cut = 0;
  while (cut < words.size()) {
    // A two-byte character is counted whole: with 79 bytes taken, one more would make 81, past the
    // limit of 80, so the name stops at 79. The limit is in Shift_JIS bytes; the UTF-8 text can
    // come out longer.
    const size_t width = is_shift_jis_lead_byte(words[cut]) && cut + 1 < words.size() ? 2 : 1;
    if (cut + width > kMostNameBytes) {
      break;
    }
    cut += width;
  }
  return shift_jis_to_utf8_replacing(words.substr(0, cut));
}

LineStretch stretch_at(uint64_t line_number, const Range& whole) {
  return LineStretch{line_number, line_number, whole};
}

// The start stays as it was, so the lines have to come in rising order.
void extend(LineStretch& stretch, uint64_t line_number, const Range& whole) {
  stretch.last_line = line_number;
  stretch.range.end = whole.end;
}

// Takes the lines in order; each kind of stretch is open until a line ends it.
class OutlineBuilder {
 public:
  OutlineBuilder(const CheckedDocument& document, SongOutline& outline)
      : document_(document), outline_(outline) {}

  void line(const SpannedLine& line) {
    const Range whole = document_.byte_range(line.line_number, 0, content_end(line));
    const bool comment = comment_line(line);
    // Strings and comments are followed through the whole song, while top blocks are taken only
    // until the first part header.
    take_string(line, whole);
    take_comment(line.line_number, whole, comment);
    const LexicalSpan* header = first_header(line);
    if (header != nullptr) {
      take_header(line, whole, *header);
    } else if (!seen_header_) {
      take_top(line, whole, comment);
    }
  }

  void finish() {
    if (string_open_) {
      outline_.strings.push_back(string_);
    }
    // A line that is no comment closes the run, and that branch reads neither the number nor the
    // range given here.
    take_comment(0, Range{}, false);
    close_top();
    close_run();
  }

 private:
  // The first span of a line that starts in a string is that string.
  void take_string(const SpannedLine& line, const Range& whole) {
    if (string_open_) {
      extend(string_, line.line_number, whole);
      // The string also ends here when its span stops short although the line ends in a string: a
      // second one has then opened on the same line, and the test below starts a new stretch for
      // it.
      if (!line.ends_in_string || line.spans[0].end < content_end(line)) {
        outline_.strings.push_back(string_);
        string_open_ = false;
      }
    }
    if (line.ends_in_string && !string_open_) {
      string_ = stretch_at(line.line_number, whole);
      string_open_ = true;
    }
  }

  void take_comment(uint64_t line_number, const Range& whole, bool comment) {
    if (comment && comment_open_) {
      extend(comment_, line_number, whole);
    } else if (comment) {
      comment_ = stretch_at(line_number, whole);
      comment_open_ = true;
    } else if (comment_open_) {
      // A comment on a single line is no run and is dropped.
      if (comment_.last_line > comment_.first_line) {
        outline_.comment_runs.push_back(comment_);
      }
      comment_open_ = false;
    }
  }

  void take_header(const SpannedLine& line, const Range& whole, const LexicalSpan& header) {
    const char letter = line.text[header.start + 1];
    close_top();
    seen_header_ = true;
    // Lines without a header do not end a run, so it reaches across them to the next header of the
    // same letter.
    if (run_open_ && run_.letter == letter) {
      extend(run_.lines, line.line_number, whole);
      return;
    }
    close_run();
    run_ = PartRun{letter, stretch_at(line.line_number, whole),
                   document_.byte_range(line.line_number, header.start, header.end)};
    run_open_ = true;
  }

  void take_top(const SpannedLine& line, const Range& whole, bool comment) {
    // This comes before the blank test, so an empty line inside a string does not split its block.
    if (line.starts_in_string && top_open_) {
      extend(top_.lines, line.line_number, whole);
      return;
    }
    if (blank_between(line.text, 0, content_end(line))) {
      close_top();
      return;
    }
    const TopBlockKind kind = comment ? TopBlockKind::COMMENT : TopBlockKind::TITLE;
    // Neighbouring lines of one kind form one block; a change between comment and title starts
    // another, named after its own first line.
    if (top_open_ && top_.kind == kind) {
      extend(top_.lines, line.line_number, whole);
      return;
    }
    close_top();
    top_ = TopBlock{kind, stretch_at(line.line_number, whole), whole, block_name(line)};
    top_open_ = true;
  }

  void close_top() {
    if (top_open_) {
      // take_top assigns top_ anew before it is opened again, so it can be moved out here.
      outline_.top.push_back(std::move(top_));
      top_open_ = false;
    }
  }

  void close_run() {
    if (!run_open_) {
      return;
    }
    run_open_ = false;
    // The cast keeps the index within 0 to 255 where a signed char could be negative. The
    // reference stays valid while parts grows, since it points into the array and not into the
    // vector.
    size_t& index = part_of_[static_cast<uint8_t>(run_.letter)];
    if (index == 0) {
      outline_.parts.push_back(PartSummary{run_.letter, run_.lines.range, run_.header});
      index = outline_.parts.size();
    }
    PartSummary& part = outline_.parts[index - 1];
    part.range.end = run_.lines.range.end;
    part.lines += run_.lines.last_line - run_.lines.first_line + 1;
    ++part.runs;
    if (run_.lines.last_line > run_.lines.first_line) {
      ++part.sections;
      outline_.runs.push_back(run_);
    }
  }

  const CheckedDocument& document_;
  SongOutline& outline_;
  bool seen_header_ = false;
  bool string_open_ = false;
  LineStretch string_;
  bool comment_open_ = false;
  LineStretch comment_;
  bool run_open_ = false;
  PartRun run_;
  bool top_open_ = false;
  TopBlock top_;
  std::array<size_t, 256> part_of_{};  // 0: not met yet, else its index in parts + 1
};

SongSymbol top_symbol(const TopBlock& block, MessageLanguage language) {
  SongSymbol symbol;
  const bool comment = block.kind == TopBlockKind::COMMENT;
  symbol.name = block.name;
  if (symbol.name.empty()) {
    symbol.name = comment ? comment_block_name(language) : title_block_name(language);
  }
  symbol.kind = comment ? SYMBOL_FILE : SYMBOL_STRING;
  symbol.range = block.lines.range;
  // The selection is the first line alone, while the range covers the whole block.
  symbol.selection = block.first_line;
  return symbol;
}

}  // namespace

SongOutline outline_song(const CheckedDocument& document) {
  SongOutline outline;
  OutlineBuilder builder(document, outline);
  visit_spanned_lines(document, [&](const SpannedLine& line) { builder.line(line); });
  // The outline is complete only after this call, which closes what the last lines left open.
  builder.finish();
  return outline;
}

std::vector<SongSymbol> song_symbols(const SongOutline& outline, MessageLanguage language) {
  std::vector<SongSymbol> symbols;
  for (const TopBlock& block : outline.top) {
    symbols.push_back(top_symbol(block, language));
  }
  for (const PartSummary& part : outline.parts) {
    SongSymbol symbol;
    symbol.name = std::string(1, part.letter);
    symbol.detail = part_symbol_detail(part.lines, language);
    symbol.range = part.range;
    symbol.selection = part.header;
    symbol.part = part.letter;
    // Sections are announced only when they divide the part: a single run would repeat the part
    // itself, and runs of one line each leave no section to show.
    symbol.sections = part.runs > 1 && part.sections > 0;
    symbols.push_back(std::move(symbol));
  }
  return symbols;
}

SongSymbol section_symbol(const PartRun& run, MessageLanguage language) {
  SongSymbol symbol;
  symbol.name =
      run_symbol_name(run.lines.range.start.line + 1, run.lines.range.end.line + 1, language);
  symbol.range = run.lines.range;
  symbol.selection = run.header;
  symbol.part = run.letter;
  return symbol;
}

std::vector<FoldingStretch> folding_stretches(const SongOutline& outline) {
  std::vector<FoldingStretch> folds;
  const auto add = [&](const LineStretch& stretch, FoldKind kind) {
    // The test is on the editor's lines, so a stretch that starts and ends on one of them gives no
    // fold.
    if (stretch.range.start.line < stretch.range.end.line) {
      folds.push_back(FoldingStretch{stretch.range.start.line, stretch.range.end.line, kind});
    }
  };
  for (const LineStretch& stretch : outline.strings) {
    add(stretch, FoldKind::PLAIN);
  }
  for (const LineStretch& stretch : outline.comment_runs) {
    add(stretch, FoldKind::COMMENT);
  }
  for (const PartRun& run : outline.runs) {
    add(run.lines, FoldKind::REGION);
  }
  // The three lists were gathered one after another and need one common order; among folds with
  // the same start line, strings stay before comments and comments before part runs.
  std::stable_sort(
      folds.begin(), folds.end(),
      [](const FoldingStretch& a, const FoldingStretch& b) { return a.start_line < b.start_line; });
  return folds;
}

}  // namespace vodiv
