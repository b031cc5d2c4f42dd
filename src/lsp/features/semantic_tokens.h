#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "lsp/document/checked_document.h"

namespace vodiv {

// The token types the server declares, by their index in the legend; the
// same classes as the Vim syntax file draws.
enum SemanticTokenType : uint32_t {
  TOKEN_COMMENT = 0,
  TOKEN_STRING = 1,
  TOKEN_KEYWORD = 2,   // part headers
  TOKEN_FUNCTION = 3,  // the C and l commands
  TOKEN_NUMBER = 4,
  TOKEN_OPERATOR = 5,  // brace constructs
  TOKEN_TYPE = 6,      // key signatures
};

inline constexpr std::array<std::string_view, 7> kSemanticTokenTypes = {
    "comment", "string", "keyword", "function", "number", "operator", "type"};

// A command or construct that an error of the document's falls on, with
// its numbers. None of the standard modifiers means that, and a theme that
// colours TextMate's "invalid" scope can take this one up by its name.
inline constexpr std::array<std::string_view, 1> kSemanticTokenModifiers = {"invalid"};
inline constexpr uint32_t kInvalidModifier = 1;

struct SemanticToken {
  Position start;
  uint32_t length = 0;  // in the editor's units; a token never leaves its line
  uint32_t type = TOKEN_COMMENT;
  uint32_t modifiers = 0;

  friend bool operator==(const SemanticToken&, const SemanticToken&) = default;
};

// Hands the document's tokens to `visit` in order, one at a time.
void visit_semantic_tokens(const CheckedDocument& document,
                           const std::function<void(const SemanticToken&)>& visit);

// A token as the protocol sends it: five numbers, the place relative to the
// token before.
class TokenDeltas {
 public:
  std::array<uint32_t, 5> next(const SemanticToken& token);

 private:
  Position last_;
};

}  // namespace vodiv
