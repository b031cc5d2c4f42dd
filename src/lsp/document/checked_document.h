#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/expansion_note.h"
#include "lsp/document/document_text.h"
#include "lsp/document/line_index.h"
#include "lsp/document/song_states.h"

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
  // again: where it begins, in the tool's line and in the editor's text,
  // and the settings it was read with.
  uint32_t begin = 0;
  Position begin_at;
  uint32_t settings = kNoSettings;
};

// An expanded construct, in a few words: where it stands in the editor is
// worked out from the line index when asked for. No two share a '{', so
// their lines and columns rise in file order.
struct PlacedExpansion {
  uint32_t line_number = 0;  // the tool's, from 1
  uint32_t settings = 0;     // those it was expanded with
  uint32_t column = 0;       // its '{' in the tool's line
  uint32_t end_column = 0;   // just past its suffix
  uint32_t expansion = 0;    // where its expansion starts; it ends where the next one's does
};

// What a check found, in file order: in blocks, not one array, since an
// array that doubles as it grows holds up to three times its contents
// meanwhile.
struct Findings {
  std::deque<PlacedDiagnostic> diagnostics;
  std::deque<PlacedExpansion> expansions;
  std::string expansion_text;
  SongStates states;
};

// What the conversion found in an editor's text, in the editor's positions.
// It costs the text in Shift_JIS, a few words for each construct and
// diagnostic, and the line index.
class CheckedDocument {
 public:
  // Converts the text as vodiv -S would convert the file that holds it; the
  // text is let go of as soon as it is turned into Shift_JIS.
  static CheckedDocument check(const std::string& name, std::string utf8_text,
                               PositionEncoding encoding);

  // Applies one edit (in the editor's positions, its text in UTF-8) to the
  // text and to what was found in it, checking again from the first line
  // the edit touches until the state carried into a line is as before,
  // since the rest of the song is. A song with a Ctrl-Z or a fault of the
  // whole file is checked whole.
  void edit(const std::string& name, const Range& range, std::string_view replacement);

  const std::deque<PlacedDiagnostic>& diagnostics() const { return found_.diagnostics; }
  // In file order.
  const std::deque<PlacedExpansion>& expansions() const { return found_.expansions; }
  // The text as the file holds it.
  std::string_view shift_jis() const { return shift_jis_; }

  Range range_of(const PlacedExpansion& expansion) const;
  std::string_view expansion_of(const PlacedExpansion& expansion) const;
  // The construct as the explanation takes it.
  ExpansionNote note_of(const PlacedExpansion& expansion) const;
  const FileSettings& settings_of(const PlacedExpansion& expansion) const;
  // None for a fault of the whole file.
  const FileSettings* settings_of(const PlacedDiagnostic& diagnostic) const;

  // The tool's line (from 1), without its carriage returns and cut at a
  // Ctrl-Z, with its feed.
  std::string tool_line(uint64_t line_number) const;
  // Where bytes [start, end) of the tool's line stand in the editor.
  Range byte_range(uint64_t line_number, size_t start, size_t end) const;

  // The expansion whose construct holds the position; the last one on the
  // position's line that starts before it; those that touch the range.
  const PlacedExpansion* expansion_at(Position position) const;
  const PlacedExpansion* expansion_started_before(Position position) const;
  std::vector<const PlacedExpansion*> expansions_touching(const Range& range) const;

  // What stands at a position, in the state there; none past a line's end.
  std::optional<PositionReading> reading_at(Position position) const;
  // The state carried into the tool's line (from 1).
  CarriedState state_before_line(uint64_t line_number) const;

 private:
  class Placer;   // fills it as the conversion goes
  struct Edited;  // the lines an edit replaced

  // An edit, in the text's bytes.
  struct EditedText {
    Range range;
    size_t start = 0;
    size_t end = 0;
    std::string text;  // in Shift_JIS
    std::vector<EncodedCharacter> characters;
  };

  // The text in Shift_JIS and its index; the characters' widths are let go
  // of once the index keeps what it needs of them.
  void take_text(std::string_view utf8_text, PositionEncoding encoding);
  void convert(const std::string& name);

  // The expansions of the tool's line that holds the editor's line.
  std::pair<size_t, size_t> expansions_on(uint32_t editor_line) const;
  uint32_t keep_settings(const FileSettings& in_force);

  bool edits_in_place(const EditedText& edit) const;
  std::pair<std::string, std::vector<EncodedCharacter>> edited_bytes(const EditedText& edit,
                                                                     size_t from, size_t to) const;
  Edited replace_lines(const EditedText& edit);
  void check_whole(const std::string& name, const EditedText& edit);
  uint64_t check_again(const std::string& name, const Edited& edited, Findings& found);
  void take_findings(const Edited& edited, uint64_t end, Findings& found);

  Findings found_;
  std::string shift_jis_;
  LineIndex index_;
  std::vector<FileSettings> settings_;
};

}  // namespace vodiv
