#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "check/expansion_note.h"
#include "lsp/document_text.h"
#include "lsp/position_map.h"
#include "lsp/song_states.h"

namespace vodiv {

// Offsets and columns are 32 bits wide: no body the server takes is larger.

// What no settings index names: a fault of the whole file.
inline constexpr uint32_t kNoSettings = UINT32_MAX;

struct PlacedDiagnostic {
  Range range;
  uint32_t line_number = 0;  // the tool's, as in its report
  uint32_t column = 0;
  uint32_t end_column = 0;
  int whole_note_count = 0;
  ResultCode code = ResultCode::OK;
  // The construct or command it concerns, for the answers that read it
  // again: where it begins, in the tool's line and in the editor's text, the
  // line's first byte in shift_jis, and the settings it was read with.
  uint32_t begin = 0;
  Position begin_at;
  uint32_t line_start = 0;
  uint32_t settings = kNoSettings;
};

// An expanded construct; what the constructs of one line share is kept once.
struct PlacedExpansion {
  Range range;              // the construct as written
  uint32_t line = 0;        // of CheckedDocument::lines
  uint32_t settings = 0;    // of CheckedDocument::settings
  uint32_t column = 0;      // its '{' in the tool's line
  uint32_t end_column = 0;  // just past its suffix
  uint32_t expansion = 0;   // where its expansion starts in expansion_text
  uint32_t expansion_end = 0;
};

struct ExpansionLine {
  uint64_t line_number = 0;
  uint32_t start = 0;  // in line_text
  uint32_t size = 0;
};

// What the conversion found in an editor's text, in the editor's positions.
// It costs the text in Shift_JIS and a few words for each construct and
// diagnostic.
struct CheckedDocument {
  // In blocks, not one array: an array that doubles as it grows holds up
  // to three times its contents meanwhile.
  std::deque<PlacedDiagnostic> diagnostics;
  std::deque<PlacedExpansion> expansions;  // in file order
  std::deque<ExpansionLine> lines;         // those with a construct
  std::string shift_jis;                   // the text as the file holds it
  PositionMap positions;                   // of the tool's lines in shift_jis
  std::vector<FileSettings> settings;
  std::string expansion_text;
  SongStates states;  // the state in force at any place

  std::string_view expansion_of(const PlacedExpansion& expansion) const;
  // The tool's line that starts at this byte of shift_jis.
  std::string line_at(uint32_t start) const;
  // The construct as the explanation takes it.
  ExpansionNote note_of(const PlacedExpansion& expansion) const;
  // The index in `settings` of these, kept once for a run of records that
  // share them.
  uint32_t keep_settings(const FileSettings& in_force);
};

// Converts the text as vodiv -S would convert the file that holds it; the
// text is let go of as soon as it is turned into Shift_JIS.
CheckedDocument check_document(const std::string& name, std::string utf8_text,
                               PositionEncoding encoding);

// The expansions whose construct holds the position, or touches the range.
const PlacedExpansion* expansion_at(const CheckedDocument& document, Position position);
std::vector<const PlacedExpansion*> expansions_touching(const CheckedDocument& document,
                                                        const Range& range);

}  // namespace vodiv
