/*
 * Turns diagnostic and expansion records into text appended to the caller's string, as GNU-style
 * lines or as one JSON object per line. append_diagnostic and append_expansion are the entry
 * points: they work out the screen columns, then pass the record to the writer for the format. An
 * expansion is first explained again from its line and settings; GNU output puts the result into
 * words through figure_words, while JSON gives the figures as separate values.
 */
#include "check/format.h"

#include "brace/explain.h"
#include "check/check_messages.h"
#include "check/json.h"
#include "diag/text_pieces.h"
#include "host/charset.h"

namespace vodiv {

namespace {

bool is_whole_file(const DiagnosticRecord& record) {
  return record.line_number == 0;
}

// WARNING is the one code shown as a warning; a new code counts as an error unless it is added
// here.
std::string_view severity(const DiagnosticRecord& record) {
  return record.code == ResultCode::WARNING ? "warning" : "error";
}

// Columns are byte offsets from 0 with the end exclusive. The column must not lie past the end of
// the line, or substr throws.
std::string_view source_bytes(const ExpansionRecord& record) {
  return record.line.substr(record.column, record.end_column - record.column);
}

void append_place(std::string& out, const LineForm& form, uint64_t line_number, size_t column) {
  out += form.name;
  out += ':';
  out += number(line_number);
  out += ':';
  out += number(column + 1);
  out += ": ";
}

void append_gnu(std::string& out, const LineForm& form, const DiagnosticRecord& record,
                const ScreenSpan& span) {
  if (is_whole_file(record)) {
    out += form.name;
    out += ": ";
  } else {
    append_place(out, form, record.line_number, span.column);
  }
  out += severity(record);
  out += ": ";
  out += check_message(record.code, record.whole_note_count, form.language);
  out += " [";
  out += number(code_number(record.code));
  out += "]\n";
}

// Source and expansion are converted to UTF-8 here because the record holds the bytes of the file.
// The figures are added only for a construct that expands, as they mean nothing otherwise.
void append_gnu(std::string& out, const LineForm& form, const ExpansionRecord& record,
                const BraceExplanation& explanation, const ScreenSpan& span) {
  append_place(out, form, record.line_number, span.column);
  out += "note: ";
  out += shift_jis_to_utf8_replacing(source_bytes(record));
  out += " -> ";
  out += shift_jis_to_utf8_replacing(record.expansion);
  if (explanation.expands) {
    out += " (";
    out += figure_words(explanation, *record.settings);
    out += ')';
  }
  out += '\n';
}

// The comma comes first, so the opening key of an object must be written by hand, as "kind" and
// "mode" are. Keys are not escaped and must be plain literals.
void append_key(std::string& out, std::string_view key) {
  out += ",\"";
  out += key;
  out += "\":";
}

void append_number(std::string& out, std::string_view key, int64_t value) {
  append_key(out, key);
  out += std::to_string(value);
}

// Screen columns, which editors jump to, then the bytes they stand for.
void append_position(std::string& out, uint64_t line_number, size_t column, size_t end_column,
                     const ScreenSpan& span) {
  // The two kinds of column differ after a tab or a wide character: behind one leading tab, with
  // stops every 8 columns, byte offset 1 gives column 9 but byte_column 2.
  append_number(out, "line", static_cast<int64_t>(line_number));
  append_number(out, "column", static_cast<int64_t>(span.column + 1));
  append_number(out, "end_column", static_cast<int64_t>(span.end_column + 1));
  append_number(out, "byte_column", static_cast<int64_t>(column + 1));
  append_number(out, "byte_end_column", static_cast<int64_t>(end_column + 1));
}

void append_json(std::string& out, const LineForm& form, const DiagnosticRecord& record,
                 const ScreenSpan& span) {
  out += "{\"kind\":\"diagnostic\"";
  append_key(out, "file");
  append_json_string(out, form.name);
  // A fault of the whole file has none of the position keys, so a reader of the JSON must not
  // expect "line" in every diagnostic.
  if (!is_whole_file(record)) {
    append_position(out, record.line_number, record.column, record.end_column, span);
  }
  append_key(out, "severity");
  append_json_string(out, severity(record));
  append_number(out, "code", code_number(record.code));
  append_key(out, "message");
  append_json_string(out, check_message(record.code, record.whole_note_count, form.language));
  out += "}\n";
}

void append_bend(std::string& out, const BraceExplanation& explanation) {
  const BendFigures& bend = explanation.bend;
  append_key(out, "bend");
  out += "{\"mode\":";
  append_json_string(out, explanation.bend_mode == BEND_SEMITONE ? "semitone" : "period");
  append_number(out, "distance", bend.distance);
  // The mode decides which key follows: "semitones" with a number, or "periods" with a pair.
  if (explanation.bend_mode == BEND_SEMITONE) {
    append_number(out, "semitones", bend.semitones);
  } else {
    append_key(out, "periods");
    out += '[';
    out += std::to_string(bend.lower_period);
    out += ',';
    out += std::to_string(bend.upper_period);
    out += ']';
  }
  append_number(out, "delay", explanation.suffix.delay);
  append_number(out, "speed", explanation.suffix.speed);
  append_number(out, "steps", bend.steps);
  append_number(out, "rate", bend.rate);
  out += '}';
}

void append_json(std::string& out, const LineForm& form, const ExpansionRecord& record,
                 const BraceExplanation& explanation, const ScreenSpan& span) {
  out += "{\"kind\":\"expansion\"";
  append_key(out, "file");
  append_json_string(out, form.name);
  append_position(out, record.line_number, record.column, record.end_column, span);
  append_key(out, "source");
  append_json_string(out, shift_jis_to_utf8_replacing(source_bytes(record)));
  append_key(out, "expansion");
  append_json_string(out, shift_jis_to_utf8_replacing(record.expansion));
  // Without an expansion to explain, the object ends after its text. Otherwise it carries either
  // "shares" or "bend", never both.
  if (explanation.expands) {
    append_number(out, "clocks", explanation.suffix.count);
    append_number(out, "whole_note_count", record.settings->whole_note_count);
    append_number(out, "dots", static_cast<int64_t>(explanation.suffix.dots));
    if (explanation.notes.continuous) {
      append_key(out, "shares");
      out += '[';
      for (size_t idx = 0; idx < explanation.shares.size(); ++idx) {
        out += idx == 0 ? "" : ",";
        out += std::to_string(explanation.shares[idx]);
      }
      out += ']';
    } else {
      append_bend(out, explanation);
    }
  }
  out += "}\n";
}

// The escapes of C for the control bytes that have one.
char c_escape(unsigned char code) {
  switch (code) {
    case '\a':
      return 'a';
    case '\b':
      return 'b';
    case '\t':
      return 't';
    case '\n':
      return 'n';
    case '\v':
      return 'v';
    case '\f':
      return 'f';
    case '\r':
      return 'r';
    default:
      return 0;
  }
}

}  // namespace

// Escapes control bytes so that a line feed in a name cannot split a record over two lines. Bytes
// from 0x80 up pass unchanged, which keeps UTF-8 names readable.
std::string gnu_file_name(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  for (const char byte : name) {
    // char may be signed; without the cast, bytes from 0x80 up would compare as less than 0x20 and
    // be escaped.
    const auto code = static_cast<unsigned char>(byte);
    if (code >= 0x20 && code != 0x7F) {
      shown += byte;
    } else if (c_escape(code) != 0) {
      shown += '\\';
      shown += c_escape(code);
    } else {
      shown += '\\';
      // Three octal digits, the highest first: 0x1B gives \033 and 0x7F gives \177.
      shown += static_cast<char>('0' + (code >> 6));
      shown += static_cast<char>('0' + ((code >> 3) & 7));
      shown += static_cast<char>('0' + (code & 7));
    }
  }
  return shown;
}

void append_diagnostic(std::string& out, const LineForm& form, const DiagnosticRecord& record,
                       std::string_view line, ScreenColumns& screen) {
  // A whole-file record has no line to measure, so the screen columns are not consulted for it.
  const ScreenSpan span = is_whole_file(record) ? ScreenSpan{}
                                                : screen.span(record.line_number, line,
                                                              record.column, record.end_column);
  if (form.format == OutputFormat::GNU) {
    append_gnu(out, form, record, span);
  } else {
    append_json(out, form, record, span);
  }
}

void append_expansion(std::string& out, const LineForm& form, const ExpansionRecord& record,
                      ScreenColumns& screen) {
  const ScreenSpan span =
      screen.span(record.line_number, record.line, record.column, record.end_column);
  // The settings must be those the construct was expanded with, or the figures would not match the
  // expansion. The explanation's tokens point into record.line, so it must not outlive the record.
  const BraceExplanation explanation = explain_brace(record.line, record.column, *record.settings);
  if (form.format == OutputFormat::GNU) {
    append_gnu(out, form, record, explanation, span);
  } else {
    append_json(out, form, record, explanation, span);
  }
}

std::string_view source_bytes(const ExpansionNote& note) {
  // The line becomes a view before it is cut: substr on the string itself would make a temporary,
  // and the returned view would dangle. The result is valid while the note lives and its line is
  // unchanged.
  return std::string_view(note.line).substr(note.column, note.end_column - note.column);
}

// How the construct's clocks came about.
std::string length_words(const BraceExplanation& explanation, const FileSettings& settings) {
  const BraceSuffix& suffix = explanation.suffix;
  std::string words;
  // An omitted length is tested first because it has no written number to show; the default stands
  // in for it.
  if (suffix.length_omitted) {
    words = default_length_words(explanation.undotted_clocks);
  } else if (suffix.sharp) {
    words = count_length_words(suffix.written_number);
  } else {
    words = divided_length_words(settings.whole_note_count, suffix.written_number,
                                 explanation.undotted_clocks);
  }
  return suffix.dots == 0 ? words : dotted_length_words(words, suffix);
}

// The continuous case is decided before the bend mode, since bend figures hold only for two notes.
// Call it only for an explanation that expands, as append_gnu does.
std::string figure_words(const BraceExplanation& explanation, const FileSettings& settings) {
  const std::string length = length_words(explanation, settings);
  if (explanation.notes.continuous) {
    return continuous_words(length, explanation);
  }
  return explanation.bend_mode == BEND_SEMITONE
             ? semitone_bend_words(length, explanation.suffix, explanation.bend)
             : period_bend_words(length, explanation.suffix, explanation.bend);
}

}  // namespace vodiv
