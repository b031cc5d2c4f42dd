#include "host/command_line_quoting.h"

#include <cstring>

namespace vodiv {

namespace {

// Quotes one word so that the C runtime's argument parsing gives it back
// unchanged: backslashes count only before a quote, where they are doubled.
void append_program_word(std::string& line, std::string_view word, LeadByteTest is_lead_byte) {
  // None of these bytes is ever the second byte of a double-byte character.
  if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    line.append(word);
    return;
  }
  line.push_back('"');
  size_t backslashes = 0;
  for (size_t i = 0; i < word.size(); ++i) {
    const char byte = word[i];
    if (byte == '\\') {
      ++backslashes;
      continue;
    }
    if (byte == '"') {
      line.append(2 * backslashes + 1, '\\');
    } else {
      line.append(backslashes, '\\');
    }
    backslashes = 0;
    line.push_back(byte);
    if (is_lead_byte(byte) && i + 1 < word.size()) {
      line.push_back(word[++i]);
    }
  }
  line.append(2 * backslashes, '\\');
  line.push_back('"');
}

bool is_plain_for_command_interpreter(char byte) {
  const unsigned char code = static_cast<unsigned char>(byte);
  if (code >= 0x80) {
    return true;
  }
  if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
      (code >= 'a' && code <= 'z')) {
    return true;
  }
  return code != '\0' && std::strchr("#$*+-./:?@\\_", code) != nullptr;
}

// Writes a '%' followed by "%cd:~,%", an empty cut of a variable that always
// exists, so the interpreter cannot pair the '%' with a later one and expand
// a variable of the user's text.
void append_percent(std::string& line) {
  line.append("%%cd:~,%");
}

// Whether a batch word must go in quotes; nothing when it cannot be passed.
std::optional<bool> batch_word_needs_quotes(std::string_view word, LeadByteTest is_lead_byte) {
  bool quote = word.empty();
  for (size_t i = 0; i < word.size(); ++i) {
    const char byte = word[i];
    if (byte == '\r' || byte == '\n' || byte == '\0') {
      return std::nullopt;
    }
    if (is_lead_byte(byte) && i + 1 < word.size()) {
      ++i;
      continue;
    }
    if (!is_plain_for_command_interpreter(byte) || (i + 1 == word.size() && byte == '\\')) {
      quote = true;
    }
  }
  return quote;
}

// Quotes one word for a batch file run by the command interpreter. Any byte
// that the interpreter might act on puts the word in quotes, where only '"'
// and '%' still mean something: '"' is doubled and '%' is defused. Line
// breaks cannot be passed safely at all.
bool append_batch_word(std::string& line, std::string_view word, LeadByteTest is_lead_byte) {
  const std::optional<bool> quote = batch_word_needs_quotes(word, is_lead_byte);
  if (!quote) {
    return false;
  }
  if (*quote) {
    line.push_back('"');
  }
  size_t backslashes = 0;
  for (size_t i = 0; i < word.size(); ++i) {
    const char byte = word[i];
    if (byte == '\\') {
      ++backslashes;
      line.push_back(byte);
      continue;
    }
    if (byte == '"') {
      line.append(backslashes, '\\');
      line.append("\"\"");
    } else if (byte == '%') {
      append_percent(line);
    } else {
      line.push_back(byte);
      if (is_lead_byte(byte) && i + 1 < word.size()) {
        line.push_back(word[++i]);
      }
    }
    backslashes = 0;
  }
  if (*quote) {
    line.append(backslashes, '\\');
    line.push_back('"');
  }
  return true;
}

}  // namespace

std::string program_command_line(std::string_view program,
                                 const std::vector<std::string_view>& words,
                                 LeadByteTest is_lead_byte) {
  std::string line = "\"";
  line.append(program);
  line.push_back('"');
  for (std::string_view word : words) {
    line.push_back(' ');
    append_program_word(line, word, is_lead_byte);
  }
  return line;
}

// "cmd" /e:ON /v:OFF /d /c ""batch" words": without AutoRun commands and
// delayed expansion, and with the outer quotes that /c takes off again.
std::optional<std::string> batch_command_line(std::string_view interpreter, std::string_view batch,
                                              const std::vector<std::string_view>& words,
                                              LeadByteTest is_lead_byte) {
  if (interpreter.find('"') != std::string_view::npos ||
      batch.find('"') != std::string_view::npos) {
    return std::nullopt;
  }
  std::string line = "\"";
  line.append(interpreter);
  line.append("\" /e:ON /v:OFF /d /c \"\"");
  for (char byte : batch) {
    if (byte == '%') {
      append_percent(line);
    } else {
      line.push_back(byte);
    }
  }
  line.push_back('"');
  for (std::string_view word : words) {
    line.push_back(' ');
    if (!append_batch_word(line, word, is_lead_byte)) {
      return std::nullopt;
    }
  }
  line.push_back('"');
  return line;
}

}  // namespace vodiv
