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

std::string_view severity(const DiagnosticRecord& record) {
  return record.code == ResultCode::WARNING ? "warning" : "error";
}

void append_gnu(std::string& out, const std::string& name, const DiagnosticRecord& record,
                MessageLanguage language) {
  out += name;
  if (!is_whole_file(record)) {
    out += ':';
    out += number(record.line_number);
    out += ':';
    out += number(record.column + 1);
  }
  out += ": ";
  out += severity(record);
  out += ": ";
  out += check_message(record.code, record.whole_note_count, language);
  out += " [";
  out += number(code_number(record.code));
  out += "]\n";
}

void append_gnu(std::string& out, const std::string& name, const ExpansionNote& note) {
  out += name;
  out += ':';
  out += number(note.line_number);
  out += ':';
  out += number(note.column + 1);
  out += ": note: ";
  out += shift_jis_to_utf8_replacing(source_bytes(note));
  out += " -> ";
  out += shift_jis_to_utf8_replacing(note.expansion);
  const BraceExplanation explanation = explain_brace(note.line, note.column, note.settings);
  if (explanation.expands) {
    out += " (";
    out += figure_words(explanation, note.settings);
    out += ')';
  }
  out += '\n';
}

void append_key(std::string& out, std::string_view key) {
  out += ",\"";
  out += key;
  out += "\":";
}

void append_number(std::string& out, std::string_view key, int64_t value) {
  append_key(out, key);
  out += std::to_string(value);
}

void append_position(std::string& out, uint64_t line_number, size_t column, size_t end_column) {
  append_number(out, "line", static_cast<int64_t>(line_number));
  append_number(out, "column", static_cast<int64_t>(column + 1));
  append_number(out, "end_column", static_cast<int64_t>(end_column + 1));
}

void append_json(std::string& out, const std::string& name, const DiagnosticRecord& record,
                 MessageLanguage language) {
  out += "{\"kind\":\"diagnostic\"";
  append_key(out, "file");
  append_json_string(out, name);
  if (!is_whole_file(record)) {
    append_position(out, record.line_number, record.column, record.end_column);
  }
  append_key(out, "severity");
  append_json_string(out, severity(record));
  append_number(out, "code", code_number(record.code));
  append_key(out, "message");
  append_json_string(out, check_message(record.code, record.whole_note_count, language));
  out += "}\n";
}

void append_bend(std::string& out, const BraceExplanation& explanation) {
  const BendFigures& bend = explanation.bend;
  append_key(out, "bend");
  out += "{\"mode\":";
  append_json_string(out, explanation.bend_mode == BEND_SEMITONE ? "semitone" : "period");
  append_number(out, "distance", bend.distance);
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

void append_json(std::string& out, const std::string& name, const ExpansionNote& note) {
  out += "{\"kind\":\"expansion\"";
  append_key(out, "file");
  append_json_string(out, name);
  append_position(out, note.line_number, note.column, note.end_column);
  append_key(out, "source");
  append_json_string(out, shift_jis_to_utf8_replacing(source_bytes(note)));
  append_key(out, "expansion");
  append_json_string(out, shift_jis_to_utf8_replacing(note.expansion));
  const BraceExplanation explanation = explain_brace(note.line, note.column, note.settings);
  if (explanation.expands) {
    append_number(out, "clocks", explanation.suffix.count);
    append_number(out, "whole_note_count", note.settings.whole_note_count);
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

}  // namespace

std::string_view source_bytes(const ExpansionNote& note) {
  return std::string_view(note.line).substr(note.column, note.end_column - note.column);
}

// How the construct's clocks came about.
std::string length_words(const BraceExplanation& explanation, const FileSettings& settings) {
  const BraceSuffix& suffix = explanation.suffix;
  std::string words;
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

std::string figure_words(const BraceExplanation& explanation, const FileSettings& settings) {
  const std::string length = length_words(explanation, settings);
  if (explanation.notes.continuous) {
    return continuous_words(length, explanation);
  }
  return explanation.bend_mode == BEND_SEMITONE
             ? semitone_bend_words(length, explanation.suffix, explanation.bend)
             : period_bend_words(length, explanation.suffix, explanation.bend);
}

std::string format_gnu(const CheckedFile& file, MessageLanguage language) {
  std::string out;
  for (const CheckItem& item : file.items) {
    if (const auto* record = std::get_if<DiagnosticRecord>(&item)) {
      append_gnu(out, file.name, *record, language);
    } else {
      append_gnu(out, file.name, std::get<ExpansionNote>(item));
    }
  }
  return out;
}

std::string format_json(const CheckedFile& file, MessageLanguage language) {
  std::string out;
  for (const CheckItem& item : file.items) {
    if (const auto* record = std::get_if<DiagnosticRecord>(&item)) {
      append_json(out, file.name, *record, language);
    } else {
      append_json(out, file.name, std::get<ExpansionNote>(item));
    }
  }
  return out;
}

}  // namespace vodiv
