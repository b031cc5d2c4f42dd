/*
 * Writes the HTML report page: a head, one section for each song and a tail, which a caller has to
 * put out in that order because the head leaves main open. A section is built from a PageSong. The
 * kinds are explained and the cards chosen first, then the summary, the song line by line and the
 * cards go into the buffer of one BlockWriter, which passes it on to the sink between lines and
 * between cards. SongWriting carries the shared state through these steps. Lines and cards link to
 * each other by ids built with id_of.
 */
#include "check/page_html.h"

#include "brace/explain.h"
#include "check/block_writer.h"
#include "check/check_messages.h"
#include "check/format.h"
#include "check/markup.h"
#include "check/page_line.h"
#include "check/page_messages.h"
#include "check/page_picture.h"
#include "check/screen_column.h"
#include "diag/text_pieces.h"
#include "host/charset.h"

namespace vodiv {

namespace {

// Parts take the colours of Okabe and Ito's palette, which stay apart for
// readers with any common colour blindness; the part's name is written
// beside its colour all the same.
constexpr std::string_view kStyle = R"(
:root{--ink:#1a1a1a;--paper:#fff;--rule:#d0d0d0;--soft:#f4f4f4;--error:#b00020;--warning:#7a4d00}
.p1{--part:#0072B2}.p2{--part:#D55E00}.p3{--part:#009E73}.p4{--part:#CC79A7}
.p5{--part:#E69F00}.p6{--part:#56B4E9}.p7{--part:#F0E442}.p8{--part:#000000}.p0{--part:#595959}
body{font-family:sans-serif;color:var(--ink);background:var(--paper);margin:0 auto;padding:1em 2em;max-width:72em;line-height:1.4}
h1{font-size:1.5em;margin:.2em 0 .8em}
h2{font-size:1.3em;border-bottom:2px solid var(--rule);padding-bottom:.2em}
h3{font-size:1.05em;margin:.8em 0 .4em}
h4{font-size:1em;margin:0 0 .4em}
code,.song{font-family:"DejaVu Sans Mono",Menlo,Consolas,monospace}
.summary ul{list-style:none;padding:0;margin:.3em 0;display:flex;flex-wrap:wrap;gap:.5em 1.5em}
.count{font-weight:bold}
.parts li::before{content:"";display:inline-block;width:.9em;height:.9em;margin-right:.35em;vertical-align:-.1em;background:var(--part);border:1px solid var(--ink)}
.song{border:1px solid var(--rule);background:var(--soft);padding:.4em 0;overflow-x:auto;font-size:.92em}
.line{display:flex;white-space:pre;tab-size:8;min-height:1.4em}
.line:target,.card:target{outline:3px solid #0072B2}
.line>a{flex:none;width:4.5em;padding-right:.8em;text-align:right;color:#6b6b6b;text-decoration:none;user-select:none}
.line code{flex:1}
.m{color:inherit;text-decoration:none;background:var(--paper);border-bottom:3px solid var(--part)}
.lines{content-visibility:auto;contain-intrinsic-size:auto 360em}
.flag{text-decoration:underline wavy;text-decoration-skip-ink:none;text-underline-offset:.2em}
.flag.error{text-decoration-color:var(--error);background:#fdecee}
.flag.warning{text-decoration-color:var(--warning);background:#fff4e0}
.places{font-size:.85em}
.diagnostic{margin:.1em 0 .3em 5.3em;padding:.15em .5em;font-family:sans-serif;white-space:normal;border-left:4px solid}
.diagnostic.error{color:var(--error);border-color:var(--error);background:#fdecee}
.diagnostic.warning{color:var(--warning);border-color:var(--warning);background:#fff4e0}
.summary .diagnostic{margin-left:0}
.code{font-weight:bold}
.cards{display:grid;grid-template-columns:repeat(auto-fill,minmax(30em,1fr));gap:1em;margin-top:1em}
.card{border:1px solid var(--rule);border-left:8px solid var(--part);padding:.6em .8em;break-inside:avoid}
.card h4 a{color:inherit}
.kind,.part-name{font-weight:normal;color:#4d4d4d;margin-left:.6em}
.source code{background:var(--soft);padding:0 .25em}
.figures{border-collapse:collapse;margin:.4em 0}
.figures th{text-align:left;font-weight:normal;color:#4d4d4d;padding:0 1em 0 0}
.working{font-size:.85em;color:#4d4d4d}
.picture{width:100%;max-width:560px;height:auto;display:block}
.picture text{font-family:sans-serif;font-size:12px;fill:var(--ink)}
.picture .axis-title{font-size:12px;fill:#4d4d4d}
.picture .axis,.picture .tick{stroke:var(--ink);stroke-width:1}
.picture .held{stroke:#8c8c8c;stroke-dasharray:2 3}
.picture .end-note{stroke:var(--ink);stroke-dasharray:6 4}
.picture .note-name,.picture .share-name{font-weight:bold}
.picture .pitch{fill:none;stroke:var(--part);stroke-width:3}
.picture .step{fill:var(--paper);stroke:var(--ink);stroke-width:1.5}
.picture .share{fill:var(--part);stroke:var(--paper);stroke-width:2}
.picture .share.other{fill-opacity:.55}
.picture .share-name{fill:var(--ink);paint-order:stroke;stroke:var(--paper);stroke-width:3}
@media print{
body{max-width:none;padding:0;font-size:10pt}
.song{overflow:visible;border:none;background:none}
.line{white-space:pre-wrap}
.cards{grid-template-columns:repeat(2,1fr);gap:.6em}
.card{margin-bottom:.8em;page-break-inside:avoid}
*{-webkit-print-color-adjust:exact;print-color-adjust:exact}
a{text-decoration:none}
}
)";

// The song's lines are shown in sections of this many, each laid out only
// when it comes into view, so that a long song opens at once.
constexpr uint64_t kSectionLines = 256;

// The colours of the style's p1 to p8, taken in turn.
constexpr size_t kPartColours = 8;

// The class of a part's colour; p0 for a construct outside any part.
std::string part_class(size_t part) {
  // Parts count from 1, and the colours repeat after the eighth: part 8 gives p8, part 9 gives (9
  // - 1) % 8 + 1 = 1, so p1 again.
  return join("p", number(part == 0 ? 0 : (part - 1) % kPartColours + 1));
}

// A card lists this many places of its construct at most.
constexpr size_t kListedPlaces = 50;

// A song has a card for each kind of construct, or for as many kinds as a
// card for every this many bytes of the song, and at least this many.
constexpr size_t kSongBytesPerCard = 2048;
// The two limits meet at 1024 * 2048 bytes, or 2 MiB: a song up to that size has room for 1024
// cards, one of 4 MiB for 2048.
constexpr size_t kLeastCards = 1024;

// What the section of one song is written from.
struct SongWriting {
  BlockWriter& block;
  const PageSong& song;
  std::string prefix;  // of every id in the section: "f1"
  MessageLanguage language;
  size_t tab_stop = 8;
  // This vector and the two after it run parallel to song.kinds and are read by the same index, so
  // a kind's position there must not change once they are made.
  std::vector<BraceExplanation> kinds;      // one for each of the song's kinds
  std::vector<std::vector<size_t>> listed;  // the constructs each kind's card lists
  std::vector<bool> carded;                 // the kinds that have a card
};

// Which kinds have a card: all of them, unless the song is so large that
// their cards would outgrow its text; then those that stand in the most
// places, as many as fit.
std::vector<bool> carded_kinds(const PageSong& song) {
  const size_t room = std::max(kLeastCards, song.text.size() / kSongBytesPerCard);
  // When all kinds fit, each entry starts as true and nothing is left to choose; otherwise each
  // starts as false and the sort below picks the ones to set.
  std::vector<bool> carded(song.kinds.size(), song.kinds.size() <= room);
  if (song.kinds.size() > room) {
    std::vector<size_t> order(song.kinds.size());
    for (size_t idx = 0; idx < order.size(); ++idx) {
      order[idx] = idx;
    }
    // A stable sort, so that kinds with equally many places keep their order in song.kinds and the
    // same song gives the same cards each time.
    std::stable_sort(order.begin(), order.end(), [&](size_t left, size_t right) {
      return song.kinds[left].places > song.kinds[right].places;
    });
    for (size_t idx = 0; idx < room; ++idx) {
      carded[order[idx]] = true;
    }
  }
  return carded;
}

// The first places of each kind, as many as a card lists.
std::vector<std::vector<size_t>> listed_places(const PageSong& song) {
  std::vector<std::vector<size_t>> listed(song.kinds.size());
  for (size_t idx = 0; idx < song.constructs.size(); ++idx) {
    // Holds indexes into song.constructs, in their order there. A kind with more than 50 places
    // keeps the first 50; append_places states the number of the rest.
    std::vector<size_t>& places = listed[song.constructs[idx].kind];
    if (places.size() < kListedPlaces) {
      places.push_back(idx);
    }
  }
  return listed;
}

// Each kind of construct explained once, on its first place.
std::vector<BraceExplanation> explain_kinds(const PageSong& song) {
  std::vector<BraceExplanation> explanations;
  explanations.reserve(song.kinds.size());
  for (const PageKind& kind : song.kinds) {
    // Each kind needs at least one construct, at index first. The places of a kind share this one
    // explanation, so whatever changes the explanation, the settings included, has to make a
    // separate kind.
    const PageConstruct& first = song.constructs[kind.first];
    explanations.push_back(
        explain_brace(song_line(song, first.line_number), first.column, kind.settings));
  }
  return explanations;
}

std::string id_of(const SongWriting& writing, std::string_view kind, uint64_t number) {
  // The parameter hides the function of the same name, hence the qualified call.
  return join(writing.prefix, "-", kind, vodiv::number(number));
}

// The attributes go out as they are, so a caller must have escaped whatever in them comes from
// outside; here they are built from fixed words and numbers.
void append_open(std::string& out, std::string_view tag, std::string_view attributes) {
  out += join("<", tag, attributes.empty() ? "" : " ", attributes, ">");
}

void append_element(std::string& out, std::string_view tag, std::string_view attributes,
                    std::string_view text) {
  append_open(out, tag, attributes);
  append_escaped(out, text);
  out += join("</", tag, ">");
}

bool is_warning(const DiagnosticRecord& record) {
  return record.code == ResultCode::WARNING;
}

void append_diagnostic(SongWriting& writing, const DiagnosticRecord& record, size_t column) {
  std::string& out = writing.block.text();
  const bool warning = is_warning(record);
  append_open(
      out, record.line_number == 0 ? "p" : "div",
      join("class=\"diagnostic ", warning ? "warning" : "error", "\" data-line=\"",
           number(record.line_number), "\" data-code=\"", number(code_number(record.code)), "\""));
  if (record.line_number != 0) {
    append_element(out, "span", "class=\"place\"",
                   place_text(record.line_number, column + 1, writing.language));
    out += ' ';
  }
  append_element(out, "span", "class=\"severity\"",
                 page_text(warning ? PageText::WARNING : PageText::ERROR, writing.language));
  out += ' ';
  append_element(out, "span", "class=\"code\"", join("[", number(code_number(record.code)), "]"));
  out += ' ';
  append_element(out, "span", "class=\"message\"",
                 check_message(record.code, record.whole_note_count, writing.language));
  out += record.line_number == 0 ? "</p>\n" : "</div>\n";
}

void append_count(std::string& out, std::string_view kind, size_t count, std::string_view label) {
  out += join("<li data-kind=\"", kind, "\"><span class=\"count\">", number(count), "</span> ");
  append_escaped(out, label);
  out += "</li>";
}

void append_summary(SongWriting& writing) {
  std::string& out = writing.block.text();
  const MessageLanguage language = writing.language;
  // Counts constructs, not kinds: a bend kind that stands in 3 places adds 3. With 5 constructs in
  // all, the other 2 are then counted as continuous by subtraction, which holds only while the
  // places of the kinds add up to the number of constructs.
  size_t bends = 0;
  for (size_t idx = 0; idx < writing.kinds.size(); ++idx) {
    bends += writing.kinds[idx].notes.continuous ? 0 : writing.song.kinds[idx].places;
  }
  out += "<div class=\"summary\">\n<ul class=\"counts\">";
  append_count(out, "bend", bends, page_text(PageText::BENDS, language));
  append_count(out, "continuous", writing.song.constructs.size() - bends,
               page_text(PageText::CONTINUOUS, language));
  append_count(out, "warning", writing.song.outcome.warnings,
               page_text(PageText::WARNINGS, language));
  // A failed construct that gives a 200 and then a 201 is one error.
  append_count(out, "error", writing.song.outcome.errors, page_text(PageText::ERRORS, language));
  out += "</ul>\n";
  if (!writing.song.parts.empty()) {
    append_element(out, "h3", "", page_text(PageText::PARTS, language));
    out += "<ul class=\"parts\">";
    for (size_t idx = 0; idx < writing.song.parts.size(); ++idx) {
      const PagePart& part = writing.song.parts[idx];
      out += join("<li class=\"", part_class(idx + 1), "\">");
      append_escaped(out, part_legend(part.letter, part.constructs, language));
      out += "</li>";
    }
    out += "</ul>\n";
  }
  // Faults of the whole file belong to no line, so they are shown here; append_line_diagnostics
  // steps over them later.
  for (const DiagnosticRecord& record : writing.song.diagnostics) {
    if (record.line_number == 0) {
      append_diagnostic(writing, record, 0);
    }
  }
  out += "</div>\n";
}

// Where the walk through the song's records stands.
struct LineCursor {
  // Indexes of the next construct and the next diagnostic to be written. They only move forward,
  // so both lists must be in ascending order of line; a record out of order would hold up those
  // after it.
  size_t construct = 0;
  size_t diagnostic = 0;
  ScreenColumns screen;
};

// What a diagnostic's flag in its line says.
std::string flag_title(const SongWriting& writing, const DiagnosticRecord& record) {
  return join(page_text(is_warning(record) ? PageText::WARNING : PageText::ERROR, writing.language),
              " [", number(code_number(record.code)), "] ",
              check_message(record.code, record.whole_note_count, writing.language));
}

// The marks of the line: each construct a link to the card of its kind,
// each diagnostic's stretch a flag.
LineMarks line_marks(const SongWriting& writing, uint64_t line_number, const LineCursor& cursor) {
  // Reads the cursor without moving it: append_line moves past the constructs, and
  // append_line_diagnostics past the diagnostics once they are written under the line.
  LineMarks marks;
  const std::vector<PageConstruct>& constructs = writing.song.constructs;
  for (size_t idx = cursor.construct;
       idx < constructs.size() && constructs[idx].line_number == line_number; ++idx) {
    const PageConstruct& construct = constructs[idx];
    // A kind left without a card is marked all the same, with no link.
    const std::string kind_class = join("m ", part_class(construct.part));
    // Each construct of the line must give exactly one mark, because append_line moves the cursor
    // on by the number of marks.
    marks.constructs.push_back(ConstructMark{
        construct.column, construct.end_column,
        writing.carded[construct.kind] ? join("<a class=\"", kind_class, "\" href=\"#",
                                              id_of(writing, "c", construct.kind + 1), "\">")
                                       : join("<span class=\"", kind_class, "\">"),
        writing.carded[construct.kind] ? "</a>" : "</span>"});
  }
  const std::vector<DiagnosticRecord>& diagnostics = writing.song.diagnostics;
  for (size_t idx = cursor.diagnostic;
       idx < diagnostics.size() && diagnostics[idx].line_number <= line_number; ++idx) {
    const DiagnosticRecord& record = diagnostics[idx];
    if (record.line_number == line_number) {
      // An end before the start is raised to the start, so the stretch can be empty but never
      // negative: column 7 with end 0 becomes 7 to 7.
      marks.flags.push_back(FlagMark{record.column, std::max(record.column, record.end_column),
                                     !is_warning(record), flag_title(writing, record)});
    }
  }
  return marks;
}

// The line's text with its marks.
void append_line(SongWriting& writing, uint64_t line_number, LineCursor& cursor) {
  std::string& out = writing.block.text();
  std::string_view text = song_line(writing.song, line_number);
  // Takes off one newline at the end, if there is one; the last line of a song may lack it. The
  // columns of the marks stay valid, since they count from the start.
  text = text.substr(0, text.size() - (text.ends_with('\n') ? 1 : 0));
  const std::string line_id = id_of(writing, "l", line_number);
  out += join("<div class=\"line\" id=\"", line_id, "\" data-line=\"", number(line_number),
              "\"><a href=\"#", line_id, "\">", number(line_number), "</a><code>");
  const LineMarks marks = line_marks(writing, line_number, cursor);
  append_marked_line(out, text, marks);
  cursor.construct += marks.constructs.size();
  out += "</code></div>\n";
}

// The diagnostics of the line (and, after the last line, of any line past
// it), each under it.
void append_line_diagnostics(SongWriting& writing, uint64_t line_number, LineCursor& cursor) {
  const std::vector<DiagnosticRecord>& diagnostics = writing.song.diagnostics;
  const bool last = line_number == writing.song.line_starts.size();
  for (; cursor.diagnostic < diagnostics.size() &&
         (diagnostics[cursor.diagnostic].line_number <= line_number || last);
       ++cursor.diagnostic) {
    const DiagnosticRecord& record = diagnostics[cursor.diagnostic];
    if (record.line_number == 0) {
      continue;
    }
    // A record past the last line has no text in the song to measure, so its columns are worked
    // out against an empty line.
    const std::string_view line =
        record.line_number == line_number ? song_line(writing.song, line_number) : "";
    const ScreenSpan span =
        cursor.screen.span(record.line_number, line, record.column, record.end_column);
    append_diagnostic(writing, record, span.column);
  }
}

void append_song(SongWriting& writing) {
  std::string& out = writing.block.text();
  append_element(out, "h3", "", page_text(PageText::SONG, writing.language));
  out += "<div class=\"song\">\n";
  LineCursor cursor{0, 0, ScreenColumns(writing.tab_stop)};
  const uint64_t lines = writing.song.line_starts.size();
  // When written() turns false the rest of the song is not built, so the markup can end inside an
  // open section.
  for (uint64_t line = 1; line <= lines && writing.block.written(); ++line) {
    // With 600 lines, sections open at 1, 257 and 513 and close at 256, 512 and 600. The second
    // test below closes a short last section; both tests rely on lines counting from 1.
    if (line % kSectionLines == 1) {
      out += "<div class=\"lines\">\n";
    }
    append_line(writing, line, cursor);
    append_line_diagnostics(writing, line, cursor);
    if (line % kSectionLines == 0 || line == lines) {
      out += "</div>\n";
    }
    // Called between whole lines. The reference out is used again afterwards, so the block has to
    // keep the same string as its buffer when it empties it.
    writing.block.write_if_full();
  }
  out += "</div>\n";
}

void append_figure(std::string& out, std::string_view label, std::string_view value) {
  out += "<tr>";
  append_element(out, "th", "scope=\"row\"", label);
  append_element(out, "td", "", value);
  out += "</tr>";
}

void append_figures(SongWriting& writing, const BraceExplanation& explanation) {
  std::string& out = writing.block.text();
  const MessageLanguage language = writing.language;
  out += "<table class=\"figures\"><tbody>";
  append_figure(out, page_text(PageText::LENGTH, language),
                clocks_text(explanation.suffix.count, language));
  // The length is common to both kinds. After it a continuous construct has two rows, on how the
  // clocks are shared among its notes, and a bend has five, drawn from its suffix and its bend.
  if (explanation.notes.continuous) {
    append_figure(out, page_text(PageText::NOTES, language), number(explanation.sharing_tokens));
    append_figure(out, page_text(PageText::SHARES, language), split_text(explanation, language));
  } else {
    append_figure(out, page_text(PageText::DELAY, language),
                  clocks_text(explanation.suffix.delay, language));
    append_figure(out, page_text(PageText::SPEED, language),
                  speed_text(explanation.suffix.speed, language));
    append_figure(out, page_text(PageText::DISTANCE, language),
                  distance_text(explanation, language));
    append_figure(out, page_text(PageText::STEPS, language), number(explanation.bend.steps));
    append_figure(out, page_text(PageText::RATE, language),
                  rate_text(explanation.bend.rate, language));
  }
  out += "</tbody></table>\n";
}

// Where each construct of the kind stands, each a link to its line.
void append_places(SongWriting& writing, size_t kind_index, ScreenColumns& screen) {
  std::string& out = writing.block.text();
  const size_t places = writing.song.kinds[kind_index].places;
  out += "<p class=\"places\">";
  append_escaped(out, places_text(places, writing.language));
  for (const size_t idx : writing.listed[kind_index]) {
    const PageConstruct& construct = writing.song.constructs[idx];
    const ScreenSpan span =
        screen.span(construct.line_number, song_line(writing.song, construct.line_number),
                    construct.column, construct.end_column);
    // The link leads to the line, while its text also names the column, so two constructs on one
    // line give two links to the same target.
    out += join(" <a href=\"#", id_of(writing, "l", construct.line_number), "\">",
                number(construct.line_number), ":", number(span.column + 1), "</a>");
  }
  // With 120 places, 50 are linked and 70 are given as a number. The subtraction cannot wrap as
  // long as places counts each construct of the kind, since the list holds a part of them.
  const size_t unlisted = places - writing.listed[kind_index].size();
  if (unlisted != 0) {
    out += ' ';
    append_escaped(out, unlisted_places_text(unlisted, writing.language));
  }
  out += "</p>\n";
}

// The head speaks for the kind's first place: line, colour and part are taken from there, even if
// other places lie in other parts. The id uses kind_index + 1, the same sum as the links made in
// line_marks; change both together.
void append_card_head(SongWriting& writing, size_t kind_index, ScreenColumns& screen) {
  std::string& out = writing.block.text();
  const PageKind& kind = writing.song.kinds[kind_index];
  const PageConstruct& first = writing.song.constructs[kind.first];
  const bool continuous = writing.kinds[kind_index].notes.continuous;
  out +=
      join("<section class=\"card ", continuous ? "continuous " : "bend ", part_class(first.part),
           "\" id=\"", id_of(writing, "c", kind_index + 1), "\" data-line=\"",
           number(first.line_number), "\" data-places=\"", number(kind.places), "\">\n<h4>");
  const ScreenSpan span = screen.span(first.line_number, song_line(writing.song, first.line_number),
                                      first.column, first.end_column);
  append_element(out, "a", join("href=\"#", id_of(writing, "l", first.line_number), "\""),
                 place_text(first.line_number, span.column + 1, writing.language));
  append_element(
      out, "span", "class=\"kind\"",
      page_text(continuous ? PageText::CONTINUOUS_CARD : PageText::BEND_CARD, writing.language));
  if (first.part != 0) {
    append_element(out, "span", "class=\"part-name\"",
                   part_name(writing.song.parts[first.part - 1].letter, writing.language));
  }
  out += "</h4>\n";
}

// The card of one kind of construct: what it expands to and why, and where
// it stands.
void append_card(SongWriting& writing, size_t kind_index, ScreenColumns& screen) {
  std::string& out = writing.block.text();
  const PageKind& kind = writing.song.kinds[kind_index];
  const BraceExplanation& explanation = writing.kinds[kind_index];
  append_card_head(writing, kind_index, screen);
  out += "<p class=\"source\"><code>";
  // The construct's text and its expansion are Shift_JIS bytes and have to go through
  // append_song_text; append_escaped expects UTF-8 and would replace the bytes it cannot read.
  append_song_text(out, construct_text(writing.song, writing.song.constructs[kind.first]));
  out += "</code> \xE2\x86\x92 <code>";
  append_song_text(out, kind.expansion);
  out += "</code></p>\n";
  // For a construct that does not expand, the picture, figures and working are left out, and the
  // card goes from the source line straight to its places.
  if (explanation.expands) {
    const PictureRequest request{explanation, writing.language};
    explanation.notes.continuous ? append_shares_picture(out, request)
                                 : append_bend_picture(out, request);
    out += '\n';
    append_figures(writing, explanation);
    append_element(out, "p", "class=\"working\"",
                   join(page_text(PageText::WORKING, writing.language), ": ",
                        figure_words(explanation, kind.settings)));
  }
  append_places(writing, kind_index, screen);
  out += "</section>\n";
}

void append_cards(SongWriting& writing) {
  std::string& out = writing.block.text();
  append_element(out, "h3", "", page_text(PageText::CONSTRUCTS, writing.language));
  if (writing.song.constructs.empty()) {
    append_element(out, "p", "class=\"none\"",
                   page_text(PageText::NO_CONSTRUCTS, writing.language));
    return;
  }
  out += "<div class=\"cards\">\n";
  ScreenColumns screen(writing.tab_stop);
  size_t uncarded = 0;
  size_t unshown = 0;  // the places of the kinds without a card
  for (size_t idx = 0; idx < writing.song.kinds.size() && writing.block.written(); ++idx) {
    if (writing.carded[idx]) {
      append_card(writing, idx, screen);
      writing.block.write_if_full();
    } else {
      ++uncarded;
      // Counts the places as well as the kinds: leaving out kinds with 3 and 2 places gives
      // uncarded 2 and unshown 5.
      unshown += writing.song.kinds[idx].places;
    }
  }
  out += "</div>\n";
  if (uncarded != 0) {
    append_element(out, "p", "class=\"left-out\"",
                   uncarded_text(uncarded, unshown, writing.language));
  }
}

void append_section(SongWriting& writing) {
  std::string& out = writing.block.text();
  const PageSong& song = writing.song;
  out += join("<section class=\"file\" id=\"", writing.prefix, "\" data-file=\"");
  append_escaped(out, song.name);
  out += "\">\n";
  append_element(out, "h2", "", song.name);
  out += '\n';
  // The summary is written for each song, even one without lines, since it also holds the faults
  // of the whole file, which are what a reader sees of a song that could not be read.
  append_summary(writing);
  // A song that could not be read, or is empty, has no lines to show.
  if (!song.line_starts.empty()) {
    append_song(writing);
    append_cards(writing);
  }
  out += "</section>\n";
}

// Takes the section into a string, for a caller that wants it whole.
class StringSink final : public ByteSink {
 public:
  // Keeps a reference, so the string must outlive the sink. Bytes are added after what it already
  // holds, and no write is refused.
  explicit StringSink(std::string& out) : out_(out) {}
  bool write(std::string_view bytes) override {
    out_ += bytes;
    return true;
  }
  bool finish() override { return true; }

 private:
  std::string& out_;
};

// Writes the section of the song; false once a write was refused.
bool write_song_section(const PageSong& song, size_t file_number, const ReportRequest& request,
                        ByteSink& out) {
  BlockWriter block(out);
  // The block is made first because writing refers to it. The values follow the order of
  // SongWriting's members, and the three vectors are computed here before any text is written.
  SongWriting writing{block,
                      song,
                      join("f", number(file_number)),
                      request.language,
                      request.tab_stop,
                      explain_kinds(song),
                      listed_places(song),
                      carded_kinds(song)};
  append_section(writing);
  // Sends what is left in the buffer; without it the text since the last write_if_full would not
  // reach the sink.
  return block.flush();
}

}  // namespace

std::string page_head(const std::vector<std::string>& names, MessageLanguage language,
                      size_t tab_stop) {
  std::string files;
  for (const std::string& name : names) {
    files += files.empty() ? "" : ", ";
    files += name;
  }
  std::string out =
      join("<!DOCTYPE html>\n<html lang=\"", language == MessageLanguage::JAPANESE ? "ja" : "en",
           "\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
  append_element(out, "title", "", join("vodiv-check: ", files));
  // The song's tabs stop where the columns of its diagnostics count them.
  const std::string tabs = tab_stop == 8 ? "" : join(".line{tab-size:", number(tab_stop), "}\n");
  // The extra rule has the same selector as the one in kStyle and must come after it to win; it is
  // left out at 8, which kStyle already sets.
  out += join("\n<style>", kStyle, tabs, "</style>\n</head>\n<body>\n");
  append_element(out, "h1", "", page_text(PageText::HEADING, language));
  // Left open for the sections; page_tail closes main, body and html.
  out += "\n<main>\n";
  return out;
}

void append_song_section(std::string& out, const PageSong& song, size_t file_number,
                         MessageLanguage language) {
  StringSink sink(out);
  // Only the language is set; the tab stop keeps ReportRequest's default, so page_head should be
  // given the same.
  ReportRequest request;
  request.language = language;
  write_song_section(song, file_number, request, sink);
}

std::string_view page_tail() {
  return "</main>\n</body>\n</html>\n";
}

FileOutcome report_page_file(const std::string& argument, const ReportRequest& request,
                             size_t file_number, ByteSink& out) {
  const PageSong song = read_page_song(argument, file_check(request));
  // The counts come from reading the song, and written from the sink, so a failed write leaves the
  // counts as they are. The section is written even for a song that could not be read, to show
  // why.
  FileOutcome outcome = song.outcome;
  outcome.written = write_song_section(song, file_number, request, out);
  return outcome;
}

}  // namespace vodiv
