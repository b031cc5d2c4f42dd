/*
 * Holds the wording of the language server: its command line, its protocol errors, and what
 * hovers, signatures, fixes, outlines and snippets say. Fixed texts are handed out as views of
 * string literals, which stay valid for the whole run; texts with figures in them are built anew
 * at each call. Functions that take a language choose between Japanese and English, and the others
 * are in English only. The figures come from the caller, and here they are only put into words.
 * Document bytes must be UTF-8 before they go in, save for the length command, which is converted
 * here.
 */
#include "lsp/features/lsp_messages.h"

#include "check/check_messages.h"
#include "diag/text_pieces.h"
#include "host/charset.h"

namespace vodiv {

namespace {

// In English whatever the locale, as no language is asked for when it is handed out.
constexpr std::string_view kUsage =
    "Usage: vodiv-lsp [OPTION]...\n"
    "A language server for VODIV's MML sources, spoken over standard input and\n"
    "output (Language Server Protocol 3.17). An editor starts it: it checks each\n"
    "open song as 'vodiv -S' would convert it, and shows as you type the\n"
    "diagnostics of every line, the expansion of the brace construct under the\n"
    "cursor and the settings in force at any note, a preview after every\n"
    "construct, an action that replaces a construct with its expansion, quick\n"
    "fixes, colours, an outline, folding, snippets after '{' and the range of\n"
    "each field of a suffix.\n"
    "\n"
    "      --stdio          talk over standard input and output (the only way;\n"
    "                       accepted because editors pass it)\n"
    "      --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "Messages follow the editor's locale, or else LC_ALL, LC_MESSAGES or LANG:\n"
    "Japanese when it begins with ja, English otherwise.\n";

// Every language other than Japanese gets the English words.
bool japanese(MessageLanguage language) {
  return language == MessageLanguage::JAPANESE;
}

// "1–22", or the words for a range that holds no value.
std::string range_words(const FieldRange& range, MessageLanguage language) {
  // Both results are made to follow a field's name directly: this one begins with a colon, the
  // other with a space, so "delay" becomes "delay: no value fits" or "delay 1–22".
  if (range.empty()) {
    return japanese(language) ? ": 収まる値はありません" : ": no value fits";
  }
  return join(" ", number(range.low), japanese(language) ? "〜" : "–", number(range.high));
}

// The length in force, or that it does not convert.
std::string clocks_words(int clocks, MessageLanguage language) {
  // 0 stands for a length that could not be converted, not for a length of no clocks.
  if (clocks == 0) {
    return japanese(language) ? "変換できない長さ" : "a length that does not convert";
  }
  return japanese(language) ? join(number(clocks), " クロック") : join(number(clocks), " clocks");
}

}  // namespace

std::string_view lsp_usage_text() {
  return kUsage;
}

std::string lsp_version_text(std::string_view version) {
  return join("vodiv-lsp (VODIV) ", version, "\n", copyright_text());
}

// Names the program and ends with a newline, ready to be written to a terminal as it is.
std::string lsp_unknown_argument_text(std::string_view argument) {
  return join("vodiv-lsp: unrecognized argument '", argument,
              "'\nTry 'vodiv-lsp --help' for more information.\n");
}

std::string_view lsp_source_name() {
  return "vodiv";
}

std::string_view replace_action_title() {
  return "Replace with its expansion";
}

std::string expansion_hint(std::string_view expansion) {
  return join("\xE2\x86\x92 ", expansion);
}

std::string_view parse_error_text() {
  return "the message is not valid JSON";
}

std::string_view invalid_request_text() {
  return "the message is not a JSON-RPC 2.0 request or notification";
}

std::string method_not_found_text(std::string_view method) {
  return join("unknown method '", method, "'");
}

std::string invalid_params_text(std::string_view detail) {
  return join("invalid params: ", detail);
}

std::string_view not_initialized_text() {
  return "the server has not been initialized";
}

std::string_view shutting_down_text() {
  return "the server is shutting down";
}

std::string_view internal_error_text() {
  return "the server could not handle the request";
}

// The limit is passed in, so that the message names the same figure that the caller enforces.
std::string too_deep_text(int most_levels) {
  return join("the message is nested more than ", number(most_levels), " levels deep");
}

// A view of a literal: making this message takes no memory, which matters when there is none left.
std::string_view lsp_out_of_memory_text() {
  return "vodiv-lsp: out of memory\n";
}

// Each side stands in a code span, so that Markdown does not take signs such as '_' in an
// expansion for markup.
std::string hover_title(std::string_view source, std::string_view expansion) {
  return join("`", source, "` \xE2\x86\x92 `", expansion, "`");
}

std::string semitone_bend_heading(std::string_view first, std::string_view second,
                                  const BendFigures& bend) {
  // Gives, for example, "4 semitones, 200 units", and the singular for exactly 1.
  return join("**Pitch bend** from `", first, "` to `", second, "`: ", number(bend.semitones),
              bend.semitones == 1 ? " semitone, " : " semitones, ", number(bend.distance),
              " units");
}

std::string period_bend_heading(std::string_view first, std::string_view second,
                                const BendFigures& bend) {
  // Shown as a subtraction, so the caller's distance must be the lower period less the upper one;
  // it is printed here, not worked out.
  return join("**Pitch bend** from `", first, "` to `", second,
              "` by tone periods: ", number(bend.lower_period), " - ", number(bend.upper_period),
              " = ", number(bend.distance), " units");
}

std::string bend_table(const BraceSuffix& suffix, const BendFigures& bend) {
  // The values must keep the order of the heads: clocks, delay, speed, steps, rate. The closing
  // newline is counted on by hover_markdown, which adds one more to end the table.
  return join("| clocks | delay | speed | steps | rate |\n|---:|---:|---:|---:|---:|\n| ",
              number(suffix.count), " | ", number(suffix.delay), " | ", number(suffix.speed), " | ",
              number(bend.steps), " | ", number(bend.rate), " |\n");
}

std::string continuous_heading(const BraceExplanation& explanation) {
  // Counts the tokens that share the length, a figure the explanation keeps apart from its list of
  // tokens.
  return join("**Continuous notes**: ", number(explanation.suffix.count), " clocks shared by ",
              number(explanation.sharing_tokens), " notes");
}

std::string continuous_table(const BraceExplanation& explanation) {
  // The base share and the clocks left over: 32 clocks among three notes are 10 each with 2
  // remaining, which makes shares such as 11, 10 and 11.
  return join("| clocks | share | remainder |\n|---:|---:|---:|\n| ",
              number(explanation.suffix.count), " | ", number(explanation.split.base), " | ",
              number(explanation.split.remainder), " |\n");
}

std::string_view bend_picture_caption() {
  return "The pitch over the clocks:";
}

std::string_view shares_picture_caption() {
  return "The clocks of each note:";
}

std::string bend_signature_text(MessageLanguage language) {
  if (japanese(language)) {
    return "ピッチベンド: 1 つ目の音符から 2 つ目へ。長さ、ベンドが始まるまでのクロック数 (delay)、"
           "ベンド 1 段のクロック数 (speed)";
  }
  return "Pitch bend from the first note to the second: the length, the clocks before the bend "
         "starts (delay) and the clocks of each bend step (speed)";
}

// The number of notes is part of the text, so it has to be built again whenever a note is added or
// removed.
std::string continuous_signature_text(size_t notes, MessageLanguage language) {
  if (japanese(language)) {
    return join("連続音符: 長さを ", number(notes), " 個の音符で分けます");
  }
  return join("Continuous notes: the length is shared by ", number(notes), " notes");
}

std::string length_field_text(const SuffixLimits& limits, MessageLanguage language) {
  // Also right when no value fits, as the words then say so in place of the two bounds.
  const std::string range = range_words(limits.length.allowed, language);
  const std::string now = clocks_words(limits.length.value, language);
  // With three notes, bounds of 3 and 255 and a length of 32 this reads "length in clocks 3–255:
  // at least one clock for each of the 3 notes; now 32 clocks".
  if (limits.continuous) {
    return japanese(language)
               ? join("長さ (クロック)", range, ": ", number(limits.sharing),
                      " 個の音符に 1 クロック以上ずつ。今は ", now)
               : join("length in clocks", range, ": at least one clock for each of the ",
                      number(limits.sharing), " notes; now ", now);
  }
  // A bend's length is bounded by its delay and speed, so their present values are named to show
  // where the range comes from.
  return japanese(language)
             ? join("長さ (クロック)", range, ": delay は ", number(limits.delay.value),
                    "、speed は ", number(limits.speed.value), "。今は ", now)
             : join("length in clocks", range, ": the delay is ", number(limits.delay.value),
                    " and the speed ", number(limits.speed.value), "; now ", now);
}

namespace {

// A bend field's range, the delay's or the speed's, with the length and
// the other field it is worked out from.
std::string bend_field_text(const SuffixLimits& suffix, bool delay, MessageLanguage language) {
  const std::string_view field = delay ? "delay" : "speed";
  // Handled first, because the range of either field is worked out from the length; below this the
  // length is known to have converted.
  if (suffix.length.value == 0) {
    return japanese(language) ? join(field, ": 長さが変換できないので範囲はありません")
                              : join(field, ": no range while the length does not convert");
  }
  // The two fields bound each other, so each one's text names the other's value: "delay 1–22: the
  // length is 32 clocks and the speed 5".
  const std::string_view other = delay ? "speed" : "delay";
  const std::string other_value = number((delay ? suffix.speed : suffix.delay).value);
  const std::string length = clocks_words(suffix.length.value, language);
  const std::string range = range_words((delay ? suffix.delay : suffix.speed).allowed, language);
  return japanese(language)
             ? join(field, range, ": 長さは ", length, "、", other, " は ", other_value)
             : join(field, range, ": the length is ", length, " and the ", other, " ", other_value);
}

}  // namespace

std::string delay_field_text(const SuffixLimits& limits, MessageLanguage language) {
  return bend_field_text(limits, true, language);
}

std::string speed_field_text(const SuffixLimits& limits, MessageLanguage language) {
  return bend_field_text(limits, false, language);
}

// The title calls the value the largest that fits, so the caller must pass the top of the allowed
// range, not just any value in it.
std::string delay_fix_title(int delay, MessageLanguage language) {
  return japanese(language) ? join("delay を ", number(delay), " にする (収まる最大の値)")
                            : join("Set the delay to ", number(delay), ", the largest that fits");
}

std::string speed_fix_title(int speed, MessageLanguage language) {
  return japanese(language) ? join("speed を ", number(speed), " にする (収まる最大の値)")
                            : join("Set the speed to ", number(speed), ", the largest that fits");
}

// Here the value must be the smallest allowed one. The '#' marks a length written in clocks, as in
// `c#11`.
std::string length_fix_title(int clocks, MessageLanguage language) {
  return japanese(language)
             ? join("長さを #", number(clocks), " にする (収まる最短の長さ)")
             : join("Set the length to #", number(clocks), ", the shortest that fits");
}

std::string part_symbol_detail(uint64_t lines, MessageLanguage language) {
  const std::string count = std::to_string(lines);
  if (japanese(language)) {
    return join("パート、", count, " 行");
  }
  // Only exactly 1 takes the singular; 0 reads "0 lines".
  return join("part, ", count, lines == 1 ? " line" : " lines");
}

std::string run_symbol_name(uint64_t first_line, uint64_t last_line, MessageLanguage language) {
  const std::string lines = join(std::to_string(first_line), "–", std::to_string(last_line));
  if (japanese(language)) {
    return join(lines, " 行目");
  }
  return join("lines ", lines);
}

std::string_view comment_block_name(MessageLanguage language) {
  return japanese(language) ? "コメント" : "comment";
}

std::string_view title_block_name(MessageLanguage language) {
  return japanese(language) ? "タイトル" : "title";
}

namespace {

// The entries that are not 0, as the commands that would set them: sharps,
// then flats, each in the order c to b.
std::string key_signature_text(const KeySignature& key) {
  // Entries are numbered by letter, a = 0 to g = 6; this order starts at c = 2 and ends at b = 1.
  static constexpr size_t kOrder[] = {2, 3, 4, 5, 6, 0, 1};
  std::string text;
  // One pass for each sign, sharps first. With f sharp and b flat, the first pass finds entry 5
  // and the second entry 1, giving `{+f}` `{-b}`.
  for (const int8_t sign : {int8_t{1}, int8_t{-1}}) {
    std::string letters;
    for (const size_t entry : kOrder) {
      // Matches 1 and -1 exactly, so an entry with another value would not be shown at all.
      if (key.entries[entry] == sign) {
        letters += static_cast<char>('a' + entry);
      }
    }
    if (!letters.empty()) {
      // A space goes before the second group only, so a key with flats alone does not begin with
      // one.
      text += text.empty() ? "`{" : " `{";
      text += sign > 0 ? '+' : '-';
      text += letters;
      text += "}`";
    }
  }
  return text;
}

std::string whole_note_line(const FileSettings& settings, MessageLanguage language) {
  const std::string clocks = number(settings.whole_note_count);
  if (japanese(language)) {
    return join("- 全音符: ", clocks, " クロック",
                settings.whole_count_set ? " (C で設定)" : " (初期値)", "\n");
  }
  // The same count can be the initial one or one set by the C command; the words in brackets tell
  // which.
  return join("- Whole note: ", clocks, " clocks",
              settings.whole_count_set ? " (set by C)" : " (the initial count)", "\n");
}

std::string length_line(const WalkedState& state, MessageLanguage language) {
  const std::string clocks = number(state.carried.settings.default_note_count);
  // No length command yet means that the initial length is in force. A command is kept as
  // Shift_JIS bytes, so it is converted before it goes into the UTF-8 text.
  const std::string written =
      state.length_command.empty()
          ? std::string(japanese(language) ? "初期値" : "the initial length")
          : join("`", shift_jis_to_utf8_replacing(state.length_command), "`");
  if (japanese(language)) {
    return join("- 既定の音長: ", clocks, " クロック (", written, ")\n");
  }
  return join("- Default length: ", clocks, " clocks (", written, ")\n");
}

std::string key_line(const KeySignature& key, MessageLanguage language) {
  std::string entries = key_signature_text(key);
  // No text means that no entry is sharp or flat, which is said outright instead of leaving the
  // item blank.
  if (entries.empty()) {
    entries = japanese(language) ? "なし" : "none";
  }
  return join(japanese(language) ? "- 調号: " : "- Key signature: ", entries, "\n");
}

std::string bend_line(const StateFacts& facts, MessageLanguage language) {
  // Any mode other than BEND_PERIOD is worded as semitones.
  const bool period = facts.state->carried.settings.bend_mode == BEND_PERIOD;
  // The letter is a single char and is made a string first, so that it is joined as text.
  const std::string part = join("`'", std::string(1, facts.part_letter), "`");
  if (japanese(language)) {
    return join("- ベンド: ", period ? "周期単位" : "半音単位", " (", part, " パート)\n");
  }
  return join("- Bend: ", period ? "by tone periods" : "by semitones", " (part ", part, ")\n");
}

}  // namespace

// Puts the pieces above together as a title and a Markdown list, one item for each setting.
// `facts.state` is read without a test, so it must point to a state, and that state must outlive
// the call.
std::string state_hover_text(const StateFacts& facts, MessageLanguage language) {
  const FileSettings& settings = facts.state->carried.settings;
  std::string text = japanese(language) ? join("**`", facts.what, "` の位置の状態**\n\n")
                                        : join("**State at `", facts.what, "`**\n\n");
  text += whole_note_line(settings, language);
  text += length_line(*facts.state, language);
  text += key_line(settings.key_signature, language);
  text += bend_line(facts, language);
  // The newline in front makes a blank line, so the sentence stands as its own paragraph and not
  // as part of the last list item.
  if (facts.fails) {
    text += japanese(language) ? "\nここはエラーになるので、状態はその前のままです。\n"
                               : "\nThis raises an error, so the state is the one before it.\n";
  }
  return text;
}

std::string_view bend_snippet_detail(MessageLanguage language) {
  return japanese(language) ? "ピッチベンド: 2 音、音長、ディレイ、スピード"
                            : "Pitch bend: two notes, length, delay, speed";
}

std::string_view bend_snippet_documentation(MessageLanguage language) {
  // The expansion in the example is fixed text, not worked out here; a change to the bend
  // arithmetic or to the initial settings has to be carried over by hand, in both languages.
  return japanese(language)
             ? "1 音目を音長だけ鳴らし、ディレイのクロック数を待ってから、スピードのクロック"
               "ごとに 2 音目へ近づけます。`{ce}4,10,5` は `c4_e10,5,51` になります。"
             : "Plays the first note for the length and, after the delay in clocks, moves "
               "towards the second note every speed clocks. `{ce}4,10,5` becomes "
               "`c4_e10,5,51`.";
}

std::string_view continuous_snippet_detail(MessageLanguage language) {
  return japanese(language) ? "連続音符: 3 音以上、音長"
                            : "Continuous notes: three or more notes, length";
}

std::string_view continuous_snippet_documentation(MessageLanguage language) {
  // The example's shares add up to 11 + 10 + 11 = 32 clocks, a quarter of a whole note of 128.
  // Under another whole note count the same construct gives other figures.
  return japanese(language)
             ? "音長をすべての音符でできるだけ均等に分けます。`{ceg}4` は `c#11e#10g#11` に"
               "なります。"
             : "Shares the length among the notes as evenly as whole clocks allow. `{ceg}4` "
               "becomes `c#11e#10g#11`.";
}

}  // namespace vodiv
