#pragma once

// The tool's own texts as the tests expect them, Shift_JIS bytes written out
// here, apart from the code that writes them, so a changed byte there shows.
// Shared by the unit tests, the end-to-end tests and the fuzzer; it needs
// nothing but the standard library.

#include <cstdio>
#include <string>
#include <string_view>

namespace tool_text {

// カウント数が整数値ではありません
inline const std::string k101 =
    "\x83J\x83"
    "E\x83\x93\x83g\x90\x94\x82\xAA\x90\xAE\x90\x94\x92l\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC"
    "\x82\xB9\x82\xF1";
// ファイル名が指定されていません
inline const std::string k102 =
    "\x83t\x83@\x83"
    "C\x83\x8B\x96\xBC\x82\xAA\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82"
    "\xF1";
// 入力ファイルが開きません (File not found?)
inline const std::string k103 =
    "\x93\xFC\x97\xCD\x83t\x83@\x83"
    "C\x83\x8B\x82\xAA\x8AJ\x82\xAB\x82\xDC\x82\xB9\x82\xF1 (File not found?)";
// 出力ファイルが開きません (Read Only?)
inline const std::string k104 =
    "\x8Fo\x97\xCD\x83t\x83@\x83"
    "C\x83\x8B\x82\xAA\x8AJ\x82\xAB\x82\xDC\x82\xB9\x82\xF1 (Read Only?)";
// 出力ファイルに書き込めませんでした (Disk Full?)
inline const std::string k105 =
    "\x8Fo\x97\xCD\x83t\x83@\x83"
    "C\x83\x8B\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82"
    "\xBD (Disk Full?)";
// 入力,出力が同一ファイル名です
inline const std::string k106 =
    "\x93\xFC\x97\xCD,\x8Fo\x97\xCD\x82\xAA\x93\xAF\x88\xEA\x83t\x83@\x83"
    "C\x83\x8B\x96\xBC\x82\xC5\x82\xB7";
// メモリを確保できませんでした
inline const std::string k107 =
    "\x83\x81\x83\x82\x83\x8A\x82\xF0\x8Am\x95\xDB\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5"
    "\x82\xB5\x82\xBD";
// {} 中に規定外の音符があります
inline const std::string k200 =
    "{} \x92\x86\x82\xC9\x8BK\x92\xE8\x8AO\x82\xCC\x89\xB9\x95\x84\x82\xAA\x82\xA0\x82\xE8\x82\xDC"
    "\x82\xB7";
// {} 中の要素が足りません
inline const std::string k201 =
    "{} \x92\x86\x82\xCC\x97v\x91"
    "f\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// # の後にカウントが指定されていません
inline const std::string k202 =
    "# \x82\xCC\x8C\xE3\x82\xC9\x83J\x83"
    "E\x83\x93\x83g\x82\xAA\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1";
// 数値が 255 を越えています (203, and 205 for the delay and speed fields)
inline const std::string k203 =
    "\x90\x94\x92l\x82\xAA 255 \x82\xF0\x89z\x82\xA6\x82\xC4\x82\xA2\x82\xDC\x82\xB7";
inline const std::string k205 = k203;
// カウント数が 1 を下回ります (C, then the whole-note count and ")"
inline const std::string k204_before_count =
    "\x83J\x83"
    "E\x83\x93\x83g\x90\x94\x82\xAA 1 \x82\xF0\x89\xBA\x89\xF1\x82\xE8\x82\xDC\x82\xB7 (C";
// 数値が 1 を下回っています
inline const std::string k206 =
    "\x90\x94\x92l\x82\xAA 1 \x82\xF0\x89\xBA\x89\xF1\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7";
// Delay Count が長すぎて Pitch Bend が掛かりません
inline const std::string k207 =
    "Delay Count \x82\xAA\x92\xB7\x82\xB7\x82\xAC\x82\xC4 Pitch Bend "
    "\x82\xAA\x8A|\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// Speed が遅すぎて Pitch Bend が掛かりません
inline const std::string k208 =
    "Speed \x82\xAA\x92x\x82\xB7\x82\xAC\x82\xC4 Pitch Bend "
    "\x82\xAA\x8A|\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// Pitch Bend の Rate が大きくなり過ぎます
inline const std::string k209 =
    "Pitch Bend \x82\xCC Rate "
    "\x82\xAA\x91\xE5\x82\xAB\x82\xAD\x82\xC8\x82\xE8\x89\xDF\x82\xAC\x82\xDC\x82\xB7";
// いくつかの音符のカウント数が 1 を下回ります
inline const std::string k210 =
    "\x82\xA2\x82\xAD\x82\xC2\x82\xA9\x82\xCC\x89\xB9\x95\x84\x82\xCC\x83J\x83"
    "E\x83\x93\x83g\x90\x94\x82\xAA 1 \x82\xF0\x89\xBA\x89\xF1\x82\xE8\x82\xDC\x82\xB7";
// 16進表記の値が異常です
inline const std::string k211 =
    "16\x90i\x95\\\x8BL\x82\xCC\x92l\x82\xAA\x88\xD9\x8F\xED\x82\xC5\x82\xB7";

// The text of 204 for a whole-note count.
inline std::string k204(int whole_note_count) {
  return k204_before_count + std::to_string(whole_note_count) + ")";
}

inline const std::string kRightArrow = "\x81\xA8";  // →
inline const std::string kLeftArrow = "\x81\xA9";   // ←

// Written when memory runs out, before anything else can be.
inline const std::string kOutOfMemory = "out of memory\n";

// The banner as printed: two lines and an empty one.
inline const std::string kBanner =
    "Pitch Bend & Countinuous Notes PreProcessor for ZRK  Ver. 0.04\n" + std::string(34, ' ') +
    "Copyright (C) the VODIV authors\n"
    "\n";

// The usage as printed, after the banner, ending in an empty line.
inline const std::string kUsage =
    "  usage : VODIV filename (filename(.upi)) ([-|/]Option)\n"
    "    Option :\n"
    //          D : 作成した .m?i ファイルを削除する
    "         D : \x8D\xEC\x90\xAC\x82\xB5\x82\xBD .m?i \x83t\x83@\x83"
    "C\x83\x8B\x82\xF0\x8D\xED\x8F\x9C\x82\xB7\x82\xE9\n"
    //          S : ZRK を呼ばない (.m?i の作成のみ)
    "         S : ZRK \x82\xF0\x8C\xC4\x82\xCE\x82\xC8\x82\xA2 (.m?i "
    "\x82\xCC\x8D\xEC\x90\xAC\x82\xCC\x82\xDD)\n"
    //          ? : このヘルプ表示
    "         ? : \x82\xB1\x82\xCC\x83w\x83\x8B\x83v\x95\\\x8E\xA6\n"
    "\n"
    //     注意   : S Option は、大文字のみです
    "    \x92\x8D\x88\xD3   : S Option \x82\xCD\x81"
    "A\x91\xE5\x95\xB6\x8E\x9A\x82\xCC\x82\xDD\x82\xC5\x82\xB7\n"
    //            : これ以外のオプションを指定すると ZRK に渡されます
    "           : \x82\xB1\x82\xEA\x88\xC8\x8AO\x82\xCC\x83I\x83v\x83V\x83\x87\x83\x93\x82\xF0"
    "\x8Ew\x92\xE8\x82\xB7\x82\xE9\x82\xC6 ZRK \x82\xC9\x93n\x82\xB3\x82\xEA\x82\xDC\x82\xB7\n"
    //            : D Option と S Option は併用できません
    "           : D Option \x82\xC6 S Option \x82\xCD\x95\xB9\x97p\x82\xC5\x82\xAB\x82\xDC\x82\xB9"
    "\x82\xF1\n"
    //            : 後から指定されたものが有効です
    "           : \x8C\xE3\x82\xA9\x82\xE7\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xBD\x82\xE0\x82\xCC\x82"
    "\xAA\x97L\x8C\xF8\x82\xC5\x82\xB7\n"
    "\n";

// "%-12s(%05u)  ": the name padded to twelve columns (or whole when longer)
// and the line number zero-filled to five digits (or whole when longer).
inline std::string header_start(std::string_view base_name, unsigned long line_number) {
  std::string text(base_name);
  if (text.size() < 12) {
    text.append(12 - text.size(), ' ');
  }
  char number[32];
  std::snprintf(number, sizeof number, "(%05lu)  ", line_number);
  return text + number;
}

// One warning line.
inline std::string warning_line(std::string_view base_name, unsigned long line_number) {
  return header_start(base_name, line_number) + "Warning : " + k101 + "\n";
}

// The header of a source error: the header line, the message and an empty line.
inline std::string error_header(std::string_view base_name, unsigned long line_number, int code,
                                std::string_view message) {
  return header_start(base_name, line_number) + "Error " + std::to_string(code) + "\n " +
         std::string(message) + "\n\n";
}

// A source error whose rest of the line stands on its own line after "→ ".
inline std::string error_right(std::string_view base_name, unsigned long line_number, int code,
                               std::string_view message, std::string_view echo,
                               std::string_view rest) {
  return error_header(base_name, line_number, code, message) + std::string(echo) + "\n" +
         kRightArrow + " " + std::string(rest) + "\n";
}

// A source error whose "←" follows the echo, the rest three spaces in.
inline std::string error_left(std::string_view base_name, unsigned long line_number, int code,
                              std::string_view message, std::string_view echo,
                              std::string_view rest) {
  return error_header(base_name, line_number, code, message) + std::string(echo) + kLeftArrow +
         "\n   " + std::string(rest) + "\n";
}

}  // namespace tool_text
