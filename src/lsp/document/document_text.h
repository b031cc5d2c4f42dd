#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/shift_jis_encode.h"
#include "lsp/protocol/positions.h"

namespace vodiv {

// Which side of a byte a position stands on: before the character that holds
// it, or, for the end of a stretch, after it.
enum class ByteSide : uint8_t { START, END };

// An editor's text as the Shift_JIS file would hold it, with the widths of
// each of its characters, from which a LineIndex finds the way back from
// the tool's lines and byte columns to the editor's positions.
class DocumentText {
 public:
  explicit DocumentText(std::string_view utf8_text)
      : shift_jis_(utf8_to_shift_jis(utf8_text, &characters_)) {}

  const std::string& shift_jis() const { return shift_jis_; }
  // The widths of each character, in order.
  const std::vector<EncodedCharacter>& characters() const { return characters_; }
  // Hands the Shift_JIS bytes over.
  std::string take_shift_jis() { return std::move(shift_jis_); }

 private:
  std::vector<EncodedCharacter> characters_;  // before shift_jis_, which fills it
  std::string shift_jis_;
};

}  // namespace vodiv
