/*
 * Keeps the tool's own texts as constant bytes and pairs result codes with a Japanese and an
 * English message in one table. A lookup by code walks that table, and the header line of an error
 * is built on the same lookup, with a count added for one code. A check at compile time guards the
 * table, so the lookup needs no handling for half-filled rows. Nothing is converted or written
 * here: the Japanese leaves as Shift_JIS bytes, and fitting it to the console is left to
 * write_own_text. There is no changing state, so calls may come in any order.
 */
#include "diag/messages.h"

#include <cstring>
#include <iterator>

#include "diag/text_pieces.h"

namespace vodiv {

namespace {

// Shift_JIS bytes; the comment above each gives the text as it reads.

// カウント数が整数値ではありません
constexpr std::string_view kCountNotWhole =
    "\x83\x4A\x83\x45\x83\x93\x83\x67\x90\x94\x82\xAA\x90\xAE\x90\x94\x92\x6C\x82\xC5\x82\xCD\x82"
    "\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// ファイル名が指定されていません
constexpr std::string_view kNoFileName =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x82\xAA\x8E\x77\x92\xE8\x82\xB3\x82\xEA\x82\xC4\x82"
    "\xA2\x82\xDC\x82\xB9\x82\xF1";
// 入力ファイルが開きません (File not found?)
constexpr std::string_view kSourceNotOpened =
    "\x93\xFC\x97\xCD\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x8A\x4A\x82\xAB\x82\xDC\x82\xB9\x82"
    "\xF1 (File not found?)";
// 出力ファイルが開きません (Read Only?)
constexpr std::string_view kOutputNotOpened =
    "\x8F\x6F\x97\xCD\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x8A\x4A\x82\xAB\x82\xDC\x82\xB9\x82"
    "\xF1 (Read Only?)";
// 出力ファイルに書き込めませんでした (Disk Full?)
constexpr std::string_view kOutputNotWritten =
    "\x8F\x6F\x97\xCD\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82"
    "\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD (Disk Full?)";
// 入力,出力が同一ファイル名です
constexpr std::string_view kSameFile =
    "\x93\xFC\x97\xCD,\x8F\x6F\x97\xCD\x82\xAA\x93\xAF\x88\xEA\x83\x74\x83\x40\x83\x43\x83\x8B\x96"
    "\xBC\x82\xC5\x82\xB7";
// メモリを確保できませんでした
constexpr std::string_view kNoMemory =
    "\x83\x81\x83\x82\x83\x8A\x82\xF0\x8A\x6D\x95\xDB\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82"
    "\xC5\x82\xB5\x82\xBD";
// {} 中に規定外の音符があります
constexpr std::string_view kBadNote =
    "{} "
    "\x92\x86\x82\xC9\x8B\x4B\x92\xE8\x8A\x4F\x82\xCC\x89\xB9\x95\x84\x82\xAA\x82\xA0\x82\xE8\x82"
    "\xDC\x82\xB7";
// {} 中の要素が足りません
constexpr std::string_view kTooFewNotes =
    "{} \x92\x86\x82\xCC\x97\x76\x91\x66\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// # の後にカウントが指定されていません
constexpr std::string_view kNoCountAfterSharp =
    "# \x82\xCC\x8C\xE3\x82\xC9\x83\x4A\x83\x45\x83\x93\x83\x67\x82\xAA\x8E\x77\x92\xE8\x82\xB3\x82"
    "\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1";
// 数値が 255 を越えています
constexpr std::string_view kOver255 =
    "\x90\x94\x92\x6C\x82\xAA 255 \x82\xF0\x89\x7A\x82\xA6\x82\xC4\x82\xA2\x82\xDC\x82\xB7";
// カウント数が 1 を下回ります (the whole-note count follows, as " (C96)")
constexpr std::string_view kCountBelow1 =
    "\x83\x4A\x83\x45\x83\x93\x83\x67\x90\x94\x82\xAA 1 "
    "\x82\xF0\x89\xBA\x89\xF1\x82\xE8\x82\xDC\x82\xB7";
// 数値が 1 を下回っています
constexpr std::string_view kBelow1 =
    "\x90\x94\x92\x6C\x82\xAA 1 \x82\xF0\x89\xBA\x89\xF1\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7";
// Delay Count が長すぎて Pitch Bend が掛かりません
constexpr std::string_view kDelayTooLong =
    "Delay Count \x82\xAA\x92\xB7\x82\xB7\x82\xAC\x82\xC4 Pitch Bend "
    "\x82\xAA\x8A\x7C\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// Speed が遅すぎて Pitch Bend が掛かりません
constexpr std::string_view kSpeedTooSlow =
    "Speed \x82\xAA\x92\x78\x82\xB7\x82\xAC\x82\xC4 Pitch Bend "
    "\x82\xAA\x8A\x7C\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// Pitch Bend の Rate が大きくなり過ぎます
constexpr std::string_view kRateTooLarge =
    "Pitch Bend \x82\xCC Rate "
    "\x82\xAA\x91\xE5\x82\xAB\x82\xAD\x82\xC8\x82\xE8\x89\xDF\x82\xAC\x82\xDC\x82\xB7";
// いくつかの音符のカウント数が 1 を下回ります
constexpr std::string_view kShareBelow1 =
    "\x82\xA2\x82\xAD\x82\xC2\x82\xA9\x82\xCC\x89\xB9\x95\x84\x82\xCC\x83\x4A\x83\x45\x83\x93\x83"
    "\x67\x90\x94\x82\xAA 1 \x82\xF0\x89\xBA\x89\xF1\x82\xE8\x82\xDC\x82\xB7";
// 16進表記の値が異常です
constexpr std::string_view kBadHex =
    "16\x90\x69\x95\x5C\x8B\x4C\x82\xCC\x92\x6C\x82\xAA\x88\xD9\x8F\xED\x82\xC5\x82\xB7";

// Plain ASCII, so its bytes are the same in Shift_JIS and UTF-8. It ends in one line break; the
// one print_banner adds makes the empty line after it.
constexpr std::string_view kBanner =
    "Pitch Bend & Countinuous Notes PreProcessor for ZRK  Ver. 0.04\n"
    "                                  Copyright (C) the VODIV authors\n";

// The adjacent literals join into one text, across the comments between them. A \x escape takes in
// every hexadecimal digit that follows, so a Shift_JIS run must be followed by something else,
// such as a space, or by a new literal.
constexpr std::string_view kUsage =
    "  usage : VODIV filename (filename(.upi)) ([-|/]Option)\n"
    "    Option :\n"
    // D : 作成した .m?i ファイルを削除する
    "         D : \x8D\xEC\x90\xAC\x82\xB5\x82\xBD .m?i "
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x8D\xED\x8F\x9C\x82\xB7\x82\xE9\n"
    // S : ZRK を呼ばない (.m?i の作成のみ)
    "         S : ZRK \x82\xF0\x8C\xC4\x82\xCE\x82\xC8\x82\xA2 (.m?i "
    "\x82\xCC\x8D\xEC\x90\xAC\x82\xCC\x82\xDD)\n"
    // ? : このヘルプ表示
    "         ? : \x82\xB1\x82\xCC\x83\x77\x83\x8B\x83\x76\x95\x5C\x8E\xA6\n"
    "\n"
    // 注意   : S Option は、大文字のみです
    "    \x92\x8D\x88\xD3   : S Option "
    "\x82\xCD\x81\x41\x91\xE5\x95\xB6\x8E\x9A\x82\xCC\x82\xDD\x82\xC5\x82\xB7\n"
    // : これ以外のオプションを指定すると ZRK に渡されます
    "           : "
    "\x82\xB1\x82\xEA\x88\xC8\x8A\x4F\x82\xCC\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93\x82\xF0\x8E"
    "\x77\x92\xE8\x82\xB7\x82\xE9\x82\xC6 ZRK \x82\xC9\x93\x6E\x82\xB3\x82\xEA\x82\xDC\x82\xB7\n"
    // : D Option と S Option は併用できません
    "           : D Option \x82\xC6 S Option "
    "\x82\xCD\x95\xB9\x97\x70\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n"
    // : 後から指定されたものが有効です
    "           : "
    "\x8C\xE3\x82\xA9\x82\xE7\x8E\x77\x92\xE8\x82\xB3\x82\xEA\x82\xBD\x82\xE0\x82\xCC\x82\xAA\x97"
    "\x4C\x8C\xF8\x82\xC5\x82\xB7\n";

// Each code's message: the tool's own Shift_JIS text, and the English text
// that the companions offer beside it.
struct CodeText {
  // The search key: unique in the table and never OK.
  ResultCode code;
  // Two codes may share one text, as NUMBER_OVER_255 and FIELD_OVER_255 share kOver255; the
  // English tells them apart.
  std::string_view shift_jis;
  std::string_view english;
};

// The order of the rows does not affect a lookup, because no code occurs twice.
constexpr CodeText kCodeTexts[] = {
    {ResultCode::WARNING, kCountNotWhole,
     "the count is not a whole number: the length does not divide evenly"},
    {ResultCode::NO_FILE_NAME, kNoFileName, "no file name given"},
    {ResultCode::SOURCE_NOT_OPENED, kSourceNotOpened, "cannot open or read the source file"},
    {ResultCode::OUTPUT_NOT_OPENED, kOutputNotOpened, "cannot create the intermediate file"},
    {ResultCode::OUTPUT_NOT_WRITTEN, kOutputNotWritten,
     "cannot write the intermediate file (disk full?)"},
    {ResultCode::SAME_FILE, kSameFile, "the intermediate file would be the source file itself"},
    {ResultCode::NO_MEMORY, kNoMemory, "out of memory for the notes of a brace"},
    {ResultCode::BAD_NOTE_IN_BRACE, kBadNote, "a brace holds something other than notes"},
    {ResultCode::TOO_FEW_NOTES, kTooFewNotes, "a brace needs at least two notes"},
    {ResultCode::NO_COUNT_AFTER_SHARP, kNoCountAfterSharp, "no count after '#'"},
    {ResultCode::NUMBER_OVER_255, kOver255, "the number is greater than 255"},
    {ResultCode::COUNT_BELOW_1, kCountBelow1, "the count is less than 1"},
    {ResultCode::FIELD_OVER_255, kOver255, "the delay or speed is greater than 255"},
    {ResultCode::FIELD_BELOW_1, kBelow1, "the delay or speed is less than 1"},
    {ResultCode::DELAY_TOO_LONG, kDelayTooLong, "the delay is too long for the pitch bend"},
    {ResultCode::SPEED_TOO_SLOW, kSpeedTooSlow, "the speed is too slow for the pitch bend"},
    {ResultCode::RATE_TOO_LARGE, kRateTooLarge, "the pitch bend rate is greater than 127"},
    {ResultCode::SHARE_BELOW_1, kShareBelow1, "some notes get a count of less than 1"},
    {ResultCode::BAD_HEX, kBadHex, "bad hexadecimal value"},
};

// A code written twice, or a row with a text missing, would go unseen
// until that code is reported.
constexpr bool rows_are_whole() {
  // Evaluated by the compiler through the static_assert below, so it costs nothing at run time.
  for (size_t row = 0; row < std::size(kCodeTexts); ++row) {
    const CodeText& entry = kCodeTexts[row];
    // OK is the code a fresh record starts with, not a fault to report. An empty text is also
    // barred because message_text returns one to say that a code has no row.
    if (entry.code == ResultCode::OK || entry.shift_jis.empty() || entry.english.empty()) {
      return false;
    }
    // Looking back at earlier rows is enough to meet each pair once: row 2 is compared with rows 0
    // and 1, row 0 with none.
    for (size_t other = 0; other < row; ++other) {
      if (kCodeTexts[other].code == entry.code) {
        return false;
      }
    }
  }
  return true;
}
// This proves the rows that are present, not that each ResultCode has one: a code added to the
// enum without a row still builds and gets an empty message.
static_assert(rows_are_whole());

}  // namespace

// The view returned points at a string literal, so it stays valid for the whole run and callers
// need not copy it.
std::string_view message_text(ResultCode code, MessageLanguage language) {
  for (const CodeText& entry : kCodeTexts) {
    if (entry.code == code) {
      return language == MessageLanguage::JAPANESE ? entry.shift_jis : entry.english;
    }
  }
  // Reached for OK and for any code without a row.
  return {};
}

// Returns an owned string because the count is known only at run time; whole_note_count is ignored
// for codes other than COUNT_BELOW_1.
std::string error_text(ResultCode code, int whole_note_count, MessageLanguage language) {
  const std::string_view text = message_text(code, language);
  if (code != ResultCode::COUNT_BELOW_1) {
    return std::string(text);
  }
  // With a count of 96 the English text becomes "the count is less than 1 (C96)". The suffix is
  // ASCII, so it can follow the Shift_JIS text as well.
  return join(text, " (C", number(whole_note_count), ")");
}

std::string_view banner_text() {
  return kBanner;
}
std::string_view usage_text() {
  return kUsage;
}
// One two-byte Shift_JIS character, so a UTF-8 console needs it converted like the other texts.
std::string_view right_arrow() {
  return "\x81\xA8";
}
std::string_view left_arrow() {
  return "\x81\xA9";
}
// Carries its own line break, unlike the table's message for NO_MEMORY.
std::string_view out_of_memory_text() {
  return "out of memory\n";
}
std::string lost_output_text(int error_number) {
  // Zero means that no reason is known, and strerror would still give some text for it, which
  // would mislead here.
  if (error_number == 0) {
    return "vodiv: write error\n";
  }
  // The text strerror points to may be overwritten by a later call, so it is copied into the
  // string at once.
  return std::string("vodiv: write error: ") + std::strerror(error_number) + "\n";
}

}  // namespace vodiv
