// Colour, outline and folding, asked of the real vodiv-lsp as an editor
// asks for them.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "lsp_session.h"

namespace vodiv::testing {
namespace {

// Each test starts its own vodiv-lsp process through LspSession, opens a song under this one
// address and compares the answers with lists worked out by hand from the song's text. Token
// answers pass through absolute_tokens, which turns the protocol's relative numbers into plain
// positions, so a mismatch can be read against the song. Most expectations rest on the exact
// columns and line numbers of the shared song: changing a character of it means changing
// song_tokens, the symbol ranges, the folds and the cut points of the delta test as well. Requests
// follow edits without a pause, and the session holds back whatever diagnostics arrive in between.
const std::string kUri = "file:///songs/outline.upi";

// Two comment lines and a title string at the top; part A in two runs
// around a line of part B, whose bend fails for its delay (207).
const std::string kSong =
    "; Demo ;\n"
    "; second\n"
    "'\" Title\n"
    "  more \"\n"
    "\n"
    "'A C96 l8 {ce}4,10,5 c\n"
    "'A {ceg}4 ;\xE3\x83\x94\xE3\x83\x83\xE3\x83\x81; {ce}8\n"  // ;ピッチ;
    "'B {+f} {ce}4,40 c\n"
    "'A c\n";

// The values are indexes into the legend's tokenTypes, so the order must stay that of the array
// the first test expects. The plain int base lets them stand directly in a Token.
enum : int { COMMENT, STRING, KEYWORD, FUNCTION, NUMBER, OPERATOR, TYPE };
// Modifiers travel as a bit set: bit 0 stands for the first name in tokenModifiers, "invalid".
constexpr int kInvalid = 1;

// line, character, length, type, modifiers
using Token = std::tuple<int, int, int, int, int>;

// Undoes the protocol's relative coding, five integers to a token: lines down from the token
// before, start, length, type and modifiers. The start counts from the previous token's start on
// the same line, but from column 0 on a new one. After a token at (5, 3), the pair 0, 1 gives (5,
// 4) and then 0, 3 gives (5, 7); after one at (5, 19), the pair 1, 0 gives (6, 0).
std::vector<Token> absolute_tokens(const json& data) {
  std::vector<Token> tokens;
  int line = 0;
  int character = 0;
  // The bound admits whole groups of five, so a list cut short would lose its last token here
  // rather than be read past its end.
  for (size_t at = 0; at + 5 <= data.size(); at += 5) {
    const int delta_line = data[at].get<int>();
    line += delta_line;
    character = delta_line == 0 ? character + data[at + 1].get<int>() : data[at + 1].get<int>();
    tokens.emplace_back(line, character, data[at + 2].get<int>(), data[at + 3].get<int>(),
                        data[at + 4].get<int>());
  }
  return tokens;
}

// Serves the requests whose only parameter is the document. A reply without a result fails the
// test but does not stop it, and the caller then gets null.
json whole_document_request(LspSession& lsp, const std::string& method) {
  const json reply = lsp.request(method, json{{"textDocument", document(kUri)}});
  EXPECT_TRUE(reply.contains("result")) << reply.dump();
  return reply.value("result", json());
}

// The song's tokens after the Japanese comment, whose three characters are
// three units in UTF-16 and nine bytes in UTF-8.
std::vector<Token> song_tokens(int comment_width) {
  const int after = 11 + comment_width;
  return {
      {0, 0, 8, COMMENT, 0},
      {1, 0, 8, COMMENT, 0},
      {2, 0, 8, STRING, 0},
      {3, 0, 8, STRING, 0},
      {5, 0, 2, KEYWORD, 0},
      {5, 3, 1, FUNCTION, 0},
      {5, 4, 2, NUMBER, 0},
      {5, 7, 1, FUNCTION, 0},
      {5, 8, 1, NUMBER, 0},
      {5, 10, 4, OPERATOR, 0},
      {5, 14, 1, NUMBER, 0},
      {5, 15, 1, OPERATOR, 0},
      {5, 16, 2, NUMBER, 0},
      {5, 18, 1, OPERATOR, 0},
      {5, 19, 1, NUMBER, 0},
      {6, 0, 2, KEYWORD, 0},
      {6, 3, 5, OPERATOR, 0},
      {6, 8, 1, NUMBER, 0},
      {6, 10, comment_width + 2, COMMENT, 0},
      {6, after + 2, 4, OPERATOR, 0},
      {6, after + 6, 1, NUMBER, 0},
      {7, 0, 2, KEYWORD, 0},
      {7, 3, 4, TYPE, 0},
      {7, 8, 4, OPERATOR, kInvalid},
      {7, 12, 1, NUMBER, kInvalid},
      {7, 13, 1, OPERATOR, kInvalid},
      {7, 14, 2, NUMBER, kInvalid},
      {8, 0, 2, KEYWORD, 0},
  };
}

TEST(SemanticTokens, DeclaresTheLegendAndColoursTheSongTokenByToken) {
  for (const auto& [encoding, comment_width] :
       std::vector<std::pair<std::string, int>>{{"utf-16", 3}, {"utf-8", 9}}) {
    SCOPED_TRACE(encoding);
    LspSession lsp;
    const json reply = lsp.initialize(
        json{{"capabilities", {{"general", {{"positionEncodings", json::array({encoding})}}}}}});
    const json& provider = reply["result"]["capabilities"]["semanticTokensProvider"];
    EXPECT_EQ(
        provider["legend"]["tokenTypes"],
        json::array({"comment", "string", "keyword", "function", "number", "operator", "type"}));
    EXPECT_EQ(provider["legend"]["tokenModifiers"], json::array({"invalid"}));
    EXPECT_EQ(provider["full"], json({{"delta", true}}));
    EXPECT_EQ(provider["range"], true);
    lsp.open(kUri, kSong);
    const json diagnostics = lsp.notification("textDocument/publishDiagnostics");
    // An assertion that ends the test, since the next line reads the first element and must not do
    // so on an empty list.
    ASSERT_EQ(diagnostics["diagnostics"].size(), 1U) << diagnostics.dump();
    EXPECT_EQ(diagnostics["diagnostics"][0]["code"], 207);
    const json result = whole_document_request(lsp, "textDocument/semanticTokens/full");
    EXPECT_EQ(absolute_tokens(result["data"]), song_tokens(comment_width));
    EXPECT_EQ(lsp.shut_down(), 0);
  }
}

// The same five tokens are compared before and after the edit: part name, bend, length, comma and
// delay. Shortening the delay from 40 to 4 takes the modifier off the bend and narrows the last
// token to one character.
TEST(SemanticTokens, AFixedConstructLosesTheModifierAndAClosedSongHasNoTokens) {
  LspSession lsp;
  lsp.initialize();
  lsp.open(kUri, "'A {ce}4,40\n");
  std::vector<Token> tokens =
      absolute_tokens(whole_document_request(lsp, "textDocument/semanticTokens/full")["data"]);
  ASSERT_EQ(tokens.size(), 5U);
  EXPECT_EQ(tokens[1], Token(0, 3, 4, OPERATOR, kInvalid));
  lsp.change(kUri, "'A {ce}4,4\n", 2);
  tokens = absolute_tokens(whole_document_request(lsp, "textDocument/semanticTokens/full")["data"]);
  ASSERT_EQ(tokens.size(), 5U);
  EXPECT_EQ(tokens[1], Token(0, 3, 4, OPERATOR, 0));
  EXPECT_EQ(tokens[4], Token(0, 9, 1, NUMBER, 0));
  lsp.notify("textDocument/didClose", json{{"textDocument", document(kUri)}});
  // A closed document is answered with empty lists, not with an error.
  EXPECT_EQ(whole_document_request(lsp, "textDocument/semanticTokens/full")["data"], json::array());
  EXPECT_EQ(whole_document_request(lsp, "textDocument/documentSymbol"), json::array());
  EXPECT_EQ(whole_document_request(lsp, "textDocument/foldingRange"), json::array());
  // A number where the document object belongs must bring JSON-RPC's "invalid params" error.
  const json reply = lsp.request("textDocument/documentSymbol", json{{"textDocument", 1}});
  EXPECT_EQ(reply["error"]["code"], -32602);
}

// A range gives the tokens that start in it, placed as in the whole list.
TEST(SemanticTokens, ARangeGivesTheTokensThatStartInIt) {
  LspSession lsp;
  lsp.initialize();
  lsp.open(kUri, kSong);
  const auto range = [](int line, int character, int end_line, int end_character) {
    return json{{"start", {{"line", line}, {"character", character}}},
                {"end", {{"line", end_line}, {"character", end_character}}}};
  };
  const std::vector<Token> all = song_tokens(3);
  struct Case {
    json range;
    std::vector<Token> tokens;
  };
  const std::vector<Case> cases = {
      {range(5, 0, 7, 0), std::vector<Token>(all.begin() + 4, all.begin() + 21)},
      {range(5, 10, 5, 15), std::vector<Token>(all.begin() + 9, all.begin() + 11)},
      {range(20, 0, 30, 0), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range.dump());
    const json reply = lsp.request("textDocument/semanticTokens/range",
                                   json{{"textDocument", document(kUri)}, {"range", c.range}});
    EXPECT_EQ(absolute_tokens(reply["result"]["data"]), c.tokens) << reply.dump();
  }
}

// A delta, applied to the answer it follows, gives the whole list of the
// edited song; one that follows an answer the server does not know gives
// the whole list.
TEST(SemanticTokens, ADeltaEditsTheAnswerItFollowsIntoTheNewList) {
  LspSession lsp;
  lsp.initialize();
  lsp.open(kUri, kSong);
  json last = whole_document_request(lsp, "textDocument/semanticTokens/full");
  // The first 18 bytes of the song are its two comment lines, nine bytes each with the newline.
  // The 42 after them are the title's two lines, the blank line and the first line of part A (9 +
  // 9 + 1 + 23), so the second song ends there.
  const std::vector<std::string> songs = {
      "; Demo ;\n; second\n'A c\n" + kSong.substr(18),      // lines put in
      "; Demo ;\n; second\n'A c\n" + kSong.substr(18, 42),  // the end cut off
      "; Demo ;\n; second\n'B c\n",
  };
  // The version that open sends by default; the edits then go out as 2, 3 and 4.
  int version = 1;
  for (const std::string& song : songs) {
    SCOPED_TRACE(song);
    lsp.change(kUri, song, ++version);
    const json delta =
        lsp.request("textDocument/semanticTokens/full/delta",
                    json{{"textDocument", document(kUri)}, {"previousResultId", last["resultId"]}});
    // Asked after the delta, as the yardstick for it. It also becomes the answer that the next
    // round's delta names and builds on.
    const json full = whole_document_request(lsp, "textDocument/semanticTokens/full");
    ASSERT_EQ(delta["result"]["edits"].size(), 1U) << delta.dump();
    const json& edit = delta["result"]["edits"][0];
    std::vector<json> data(last["data"].begin(), last["data"].end());
    // Start and deleteCount count single integers of the flat list, not tokens of five.
    const auto start = data.begin() + edit["start"].get<long>();
    data.erase(start, start + edit["deleteCount"].get<long>());
    // The position is worked out afresh because erase has invalidated the iterator.
    data.insert(data.begin() + edit["start"].get<long>(), edit["data"].begin(), edit["data"].end());
    EXPECT_EQ(json(data), full["data"]);
    // Sending the whole list as one big replacement would also rebuild it correctly; this check
    // makes sure the edit is really smaller.
    EXPECT_LT(edit["data"].size(), full["data"].size());
    EXPECT_NE(delta["result"]["resultId"], last["resultId"]);
    last = full;
  }
  // The song has not changed since the last full answer, so the fallback must carry the same data,
  // under "data" instead of "edits".
  const json unknown =
      lsp.request("textDocument/semanticTokens/full/delta",
                  json{{"textDocument", document(kUri)}, {"previousResultId", "none such"}});
  EXPECT_EQ(unknown["result"]["data"], last["data"]);
}

// Errors on lines 1 and 3: each failing command or construct carries the
// modifier, and what comes after it on its line is left, as the checking
// leaves it; the line between is coloured as any other.
TEST(SemanticTokens, EachFailureCarriesTheModifierAndEndsItsLine) {
  LspSession lsp;
  lsp.initialize();
  lsp.open(kUri, "'A {ce}4,40 l8 ;x;\n'A {ce}4 l8\n'A C300 l8\n");
  const json diagnostics = lsp.notification("textDocument/publishDiagnostics");
  ASSERT_EQ(diagnostics["diagnostics"].size(), 2U) << diagnostics.dump();
  // The l8 after each failure and the comment ;x; have no entry, while the l8 of the middle line
  // keeps its two tokens.
  const std::vector<Token> expected = {
      {0, 0, 2, KEYWORD, 0},         {0, 3, 4, OPERATOR, kInvalid}, {0, 7, 1, NUMBER, kInvalid},
      {0, 8, 1, OPERATOR, kInvalid}, {0, 9, 2, NUMBER, kInvalid},   {1, 0, 2, KEYWORD, 0},
      {1, 3, 4, OPERATOR, 0},        {1, 7, 1, NUMBER, 0},          {1, 9, 1, FUNCTION, 0},
      {1, 10, 1, NUMBER, 0},         {2, 0, 2, KEYWORD, 0},         {2, 3, 1, FUNCTION, kInvalid},
      {2, 4, 3, NUMBER, kInvalid},
  };
  EXPECT_EQ(
      absolute_tokens(whole_document_request(lsp, "textDocument/semanticTokens/full")["data"]),
      expected);
}

TEST(DocumentSymbols, TheTopBlocksThenOnePartEachWithItsRuns) {
  LspSession lsp;
  const json reply = lsp.initialize();
  EXPECT_EQ(reply["result"]["capabilities"]["documentSymbolProvider"], true);
  lsp.open(kUri, kSong);
  const json expected = json::array({
      {{"kind", 1},
       {"name", "Demo"},
       {"range", range(0, 0, 1, 8)},
       {"selectionRange", range(0, 0, 0, 8)}},
      {{"kind", 15},
       {"name", "Title"},
       {"range", range(2, 0, 3, 8)},
       {"selectionRange", range(2, 0, 2, 8)}},
      // Only a run of more than one line is a section of its own.
      {{"children", json::array({{{"kind", 2},
                                  {"name",
                                   "lines 6\xE2\x80\x93"
                                   "7"},
                                  {"range", range(5, 0, 6, 21)},
                                  {"selectionRange", range(5, 0, 5, 2)}}})},
       {"detail", "part, 3 lines"},
       {"kind", 2},
       {"name", "A"},
       {"range", range(5, 0, 8, 4)},
       {"selectionRange", range(5, 0, 5, 2)}},
      {{"detail", "part, 1 line"},
       {"kind", 2},
       {"name", "B"},
       {"range", range(7, 0, 7, 18)},
       {"selectionRange", range(7, 0, 7, 2)}},
  });
  EXPECT_EQ(whole_document_request(lsp, "textDocument/documentSymbol"), expected);
}

TEST(DocumentSymbols, NamesInJapaneseAndBlocksWithoutWords) {
  LspSession lsp;
  lsp.initialize(json{{"locale", "ja"}});
  // A comment without words, a blank line, then settings for the compiler.
  lsp.open(kUri, ";;\n\n#Title x\n#Tempo 120\n'A c\n'A c\n'B d\n'A e\n'A e\n");
  const json symbols = whole_document_request(lsp, "textDocument/documentSymbol");
  ASSERT_EQ(symbols.size(), 4U) << symbols.dump();
  EXPECT_EQ(symbols[0]["name"], "\xE3\x82\xB3\xE3\x83\xA1\xE3\x83\xB3\xE3\x83\x88");  // コメント
  EXPECT_EQ(symbols[0]["range"], range(0, 0, 0, 2));
  // Settings have no title of their own, so the block goes by the text of its first line.
  EXPECT_EQ(symbols[1]["name"], "#Title x");
  EXPECT_EQ(symbols[1]["range"], range(2, 0, 3, 10));
  // The count is 4, part A's own lines, though they spread over five with B's between them. The
  // literal is split because a hexadecimal escape swallows every hex digit after it, here the 4.
  EXPECT_EQ(symbols[2]["detail"],
            "\xE3\x83\x91\xE3\x83\xBC\xE3\x83\x88\xE3\x80\x81"
            "4 \xE8\xA1\x8C");
  ASSERT_EQ(symbols[2]["children"].size(), 2U) << symbols.dump();
  EXPECT_EQ(symbols[2]["children"][1]["name"],
            "8\xE2\x80\x93"
            "9 \xE8\xA1\x8C\xE7\x9B\xAE");
  // A part with no section has no "children" key at all, not an empty array.
  EXPECT_FALSE(symbols[3].contains("children"));
}

TEST(FoldingRanges, CommentRunsStringsAndRunsOfAPart) {
  LspSession lsp;
  const json reply = lsp.initialize();
  EXPECT_EQ(reply["result"]["capabilities"]["foldingRangeProvider"], true);
  // A second comment run inside part A, and a lone carriage return that
  // makes two of the editor's lines of one of the tool's.
  lsp.open(kUri, kSong + ";a\n;b\n'A d\r e\n'A f\n");
  EXPECT_EQ(whole_document_request(lsp, "textDocument/foldingRange"),
            json::array({{{"endLine", 1}, {"kind", "comment"}, {"startLine", 0}},
                         {{"endLine", 3}, {"startLine", 2}},
                         {{"endLine", 6}, {"kind", "region"}, {"startLine", 5}},
                         {{"endLine", 13}, {"kind", "region"}, {"startLine", 8}},
                         {{"endLine", 10}, {"kind", "comment"}, {"startLine", 9}}}));
}

}  // namespace
}  // namespace vodiv::testing
