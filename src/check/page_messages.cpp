/*
 * Turns the figures of an explained construct, and the counts and places around it, into the
 * page's words as UTF-8. Fixed words come from one table, while phrases are joined from numbers,
 * note spellings and smaller phrases, with clocks_text as the shared wording for a length in
 * clocks. No call keeps state, so they may come in any order, and the language is handed down to
 * nested phrases to keep a text in one tongue. Figures are printed as given, not checked or worked
 * out again, and the code here does no HTML escaping of its own.
 */
#include "check/page_messages.h"

#include <array>
#include <utility>

#include "diag/text_pieces.h"
#include "host/charset.h"

namespace vodiv {

namespace {

// English, then Japanese, in the order of PageText.
constexpr std::array<std::pair<std::string_view, std::string_view>, 25> kTexts{{
    {"Bends and continuous notes", "ピッチベンドと連続音"},
    {"Bends", "ピッチベンド"},
    {"Continuous notes", "連続音"},
    {"Warnings", "警告"},
    {"Errors", "エラー"},
    {"Parts", "パート"},
    {"Song", "曲"},
    {"Constructs", "ブレース構文"},
    {"No brace construct was expanded.", "展開されたブレース構文はありません。"},
    {"error", "エラー"},
    {"warning", "警告"},
    {"Length", "長さ"},
    {"Delay", "ディレイ"},
    {"Speed", "スピード"},
    {"Distance", "距離"},
    {"Steps", "ステップ数"},
    {"Rate", "レート"},
    {"Notes", "音符"},
    {"Shares", "配分"},
    {"Working", "計算"},
    {"clocks", "クロック"},
    {"semitones", "半音"},
    {"tone period", "音の周期"},
    {"bend", "ピッチベンド"},
    {"continuous notes", "連続音"},
}};

// Any value other than JAPANESE gets the English text.
bool japanese(MessageLanguage language) {
  return language == MessageLanguage::JAPANESE;
}

// Tokens hold the song's Shift_JIS bytes, so they are decoded before they join UTF-8 text. The
// index is not checked and must be below the number of tokens.
std::string token(const BraceExplanation& explanation, size_t index) {
  return shift_jis_to_utf8_replacing(explanation.notes.tokens[index]);
}

}  // namespace

// The enumerator's value is the row: LENGTH is 11 and finds "Length". A new text therefore needs
// its row at the same place and a larger array size; with the size raised but no row added, the
// last row would be an empty pair. The view points at a literal and stays valid.
std::string_view page_text(PageText text, MessageLanguage language) {
  const auto& texts = kTexts[static_cast<size_t>(text)];
  return japanese(language) ? texts.second : texts.first;
}

// The letter is a raw byte of the song, so it goes through the decoder as a one-byte string.
std::string part_name(char letter, MessageLanguage language) {
  const std::string name = shift_jis_to_utf8_replacing(std::string_view(&letter, 1));
  return japanese(language) ? join("パート ", name) : join("Part ", name);
}

// Only a count of exactly 1 is singular in English, so 0 reads "Part A: 0 constructs". Japanese
// has one form for all counts.
std::string part_legend(char letter, size_t constructs, MessageLanguage language) {
  if (japanese(language)) {
    return join(part_name(letter, language), ": ブレース構文 ", number(constructs));
  }
  return join(part_name(letter, language), ": ", number(constructs),
              constructs == 1 ? " construct" : " constructs");
}

// Both numbers are printed without a shift of base, so the caller passes them as the reader should
// see them.
std::string place_text(uint64_t line_number, size_t column, MessageLanguage language) {
  return japanese(language) ? join(number(line_number), " 行 ", number(column), " 桁")
                            : join("line ", number(line_number), ", column ", number(column));
}

std::string places_text(size_t places, MessageLanguage language) {
  if (japanese(language)) {
    return join(number(places), " 箇所:");
  }
  return join(places == 1 ? "1 place" : join(number(places), " places"), ":");
}

// Takes the number left over, not the total. Zero has no wording of its own and would read "and 0
// more places".
std::string unlisted_places_text(size_t unlisted, MessageLanguage language) {
  if (japanese(language)) {
    return join("ほか ", number(unlisted), " 箇所 (曲の中で印が付いています)");
  }
  return join("and ", number(unlisted), unlisted == 1 ? " more place" : " more places",
              ", marked in the song");
}

std::string uncarded_text(size_t kinds, size_t places, MessageLanguage language) {
  if (japanese(language)) {
    return join("ほか ", number(kinds), " 種類のブレース構文 (", number(places),
                " 箇所) はカードを省きました。曲が大きく、ページが大きくなりすぎるためです。"
                "曲の中では印が付いています。");
  }
  return join(number(kinds),
              kinds == 1 ? " more kind of construct (" : " more kinds of construct (",
              number(places), places == 1 ? " place" : " places",
              ") have no card here: the song is so large that their cards would make the page "
              "too large. They are marked in the song.");
}

std::string clocks_text(int64_t clocks, MessageLanguage language) {
  if (japanese(language)) {
    return join(number(clocks), " クロック");
  }
  return join(number(clocks), clocks == 1 ? " clock" : " clocks");
}

// Speed is the clocks between two steps, so a larger number is a slower bend: 2 reads "2 clocks a
// step".
std::string speed_text(int speed, MessageLanguage language) {
  return japanese(language) ? join("1 ステップ ", clocks_text(speed, language))
                            : join(clocks_text(speed, language), " a step");
}

// Only BEND_SEMITONE is worded in semitones. Every other mode falls through to the two tone
// periods, so a new mode needs its own branch if periods do not describe it.
std::string distance_text(const BraceExplanation& explanation, MessageLanguage language) {
  const BendFigures& bend = explanation.bend;
  if (explanation.bend_mode == BEND_SEMITONE) {
    return japanese(language)
               ? join(number(bend.distance), " 単位 (", number(bend.semitones), " 半音)")
               : join(number(bend.distance), " units (", number(bend.semitones),
                      bend.semitones == 1 ? " semitone)" : " semitones)");
  }
  return join(number(bend.distance), japanese(language) ? " 単位 (周期 " : " units (tone periods ",
              number(bend.lower_period), " − ", number(bend.upper_period), ")");
}

std::string rate_text(int rate, MessageLanguage language) {
  return japanese(language) ? join("1 ステップ ", number(rate), " 単位")
                            : join(number(rate), rate == 1 ? " unit a step" : " units a step");
}

// For shares 3 2 2, a count of 7, 3 sharing tokens, base 2 and remainder 1, this gives "3 2 2 (7 /
// 3 = 2 remainder 1)".
std::string split_text(const BraceExplanation& explanation, MessageLanguage language) {
  std::string shares;
  for (size_t idx = 0; idx < explanation.shares.size(); ++idx) {
    shares += idx == 0 ? "" : " ";
    shares += number(explanation.shares[idx]);
  }
  // Base and remainder are read from the split, not divided here, so the working shown is the one
  // the explanation holds.
  const std::string division =
      join(number(explanation.suffix.count), " / ", number(explanation.sharing_tokens), " = ",
           number(explanation.split.base));
  return japanese(language)
             ? join(shares, " (", division, " 余り ", number(explanation.split.remainder), ")")
             : join(shares, " (", division, " remainder ", number(explanation.split.remainder),
                    ")");
}

// The two notes in the facts are already UTF-8 and must not be decoded again. The clock of arrival
// also comes from the caller, so it has to agree with the delay, speed and steps printed beside
// it.
std::string bend_picture_text(const BraceExplanation& explanation, const BendPictureFacts& facts,
                              MessageLanguage language) {
  const BraceSuffix& suffix = explanation.suffix;
  const BendFigures& bend = explanation.bend;
  if (japanese(language)) {
    return join(facts.first, " から ", facts.second, " へのピッチベンド: 全 ",
                clocks_text(suffix.count, language), "、", number(suffix.delay),
                " クロック保ってから ", number(suffix.speed), " クロックごとに ", number(bend.rate),
                " 単位ずつ ", number(bend.steps), " ステップ、", number(facts.reached_at),
                " クロック目で ", facts.second, " に届く");
  }
  return join("Bend from ", facts.first, " to ", facts.second, " over ",
              clocks_text(suffix.count, language), ": held ", clocks_text(suffix.delay, language),
              ", then ", number(bend.steps), bend.steps == 1 ? " step" : " steps", " of ",
              number(bend.rate), " units every ", clocks_text(suffix.speed, language),
              ", reaching ", facts.second, " at clock ", number(facts.reached_at));
}

// Pairs each share with the token of the same index, so there must be at least as many tokens as
// shares. Tokens c and d with shares of 24 each and a count of 48 read "2 continuous notes sharing
// 48 clocks: c 24 clocks, d 24 clocks".
std::string shares_picture_text(const BraceExplanation& explanation, MessageLanguage language) {
  std::string notes;
  for (size_t idx = 0; idx < explanation.shares.size(); ++idx) {
    notes += idx == 0 ? "" : ", ";
    notes += join(token(explanation, idx), " ", clocks_text(explanation.shares[idx], language));
  }
  if (japanese(language)) {
    return join(number(explanation.shares.size()), " 音の連続音で ",
                clocks_text(explanation.suffix.count, language), "を分ける: ", notes);
  }
  return join(number(explanation.shares.size()), " continuous notes sharing ",
              clocks_text(explanation.suffix.count, language), ": ", notes);
}

}  // namespace vodiv
