#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diag/messages.h"
#include "lsp/document/checked_document.h"

namespace vodiv {

// A stretch of the tool's lines and where it stands in the editor: from
// the start of its first line to the end of its last, the feed left out.
struct LineStretch {
  uint64_t first_line = 0;
  uint64_t last_line = 0;
  Range range;
};

// A run of lines of one part: from a line whose first part header names
// the part's letter to the last such line before a line whose first header
// names another; the lines between with no header of their own (blank
// lines, comments, text outside the MML) belong to it.
struct PartRun {
  char letter = 'A';
  LineStretch lines;
  Range header;  // of its first line
};

enum class TopBlockKind : uint8_t { COMMENT, TITLE };

// A block of the lines before the first part header: comment lines, or
// other text (a title string, settings for the compiler), up to a blank
// line or a change from the one to the other. A string is never cut.
struct TopBlock {
  TopBlockKind kind = TopBlockKind::COMMENT;
  LineStretch lines;
  Range first_line;
  std::string name;  // the first line's words, in UTF-8; empty when it has none
};

// A part as a whole: from the start of its first line to the end of its
// last, wherever the lines of other parts stand between.
struct PartSummary {
  char letter = 'A';
  Range range;
  Range header;        // of its first line
  uint64_t lines = 0;  // in all its runs
  uint64_t runs = 0;
  uint64_t sections = 0;  // runs of more than one line
};

struct SongOutline {
  std::vector<TopBlock> top;
  std::vector<PartSummary> parts;  // in the order they first appear
  // The runs of more than one line, in file order: those are the sections
  // worth a place of their own. A part whose lines alternate with another's
  // line by line has none, and then nothing here grows with the song.
  std::vector<PartRun> runs;
  std::vector<LineStretch> strings;       // those that run over more than one line
  std::vector<LineStretch> comment_runs;  // two or more consecutive comment lines
};

// Reads the outline from the document's text with the lexical reading.
SongOutline outline_song(const CheckedDocument& document);

enum SymbolKind : int { SYMBOL_FILE = 1, SYMBOL_MODULE = 2, SYMBOL_STRING = 15 };

struct SongSymbol {
  std::string name;
  std::string detail;
  SymbolKind kind = SYMBOL_MODULE;
  Range range;
  Range selection;
  char part = 0;          // the part's letter; 0 for a top block
  bool sections = false;  // its runs of more than one line are its children
};

// The top blocks, then one symbol for each part in the order the parts
// first appear, spanning its lines. A part met in more than one run has
// its runs of more than one line as children (section_symbol).
std::vector<SongSymbol> song_symbols(const SongOutline& outline, MessageLanguage language);

// A child of a part: one of its runs.
SongSymbol section_symbol(const PartRun& run, MessageLanguage language);

enum class FoldKind : uint8_t { COMMENT, REGION, PLAIN };

struct FoldingStretch {
  uint32_t start_line = 0;  // the editor's lines
  uint32_t end_line = 0;
  FoldKind kind = FoldKind::PLAIN;

  friend bool operator==(const FoldingStretch&, const FoldingStretch&) = default;
};

// Strings over lines, comment runs and runs of a part, by their first line;
// only those that cover more than one of the editor's lines.
std::vector<FoldingStretch> folding_stretches(const SongOutline& outline);

}  // namespace vodiv
