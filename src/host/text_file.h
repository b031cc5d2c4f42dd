#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vodiv {

// Text mode over a binary stream: carriage returns are dropped and a Ctrl-Z
// ends the text, so the bytes read are the same on every system.
struct TextReader {
  std::FILE* file = nullptr;
  std::string block;
  size_t pos = 0;
  size_t end = 0;
  bool finished = false;  // end of file or Ctrl-Z seen
  bool failed = false;
};

enum class ReadStatus { LINE, END, FAILED };

TextReader make_text_reader(std::FILE* file);

// Reads the next line whole, with its line feed if it has one. The view
// stays valid until the next call; storage holds a line that crosses blocks.
ReadStatus read_text_line(TextReader& reader, std::string& storage, std::string_view& line);

// Line feeds are written as carriage return and line feed.
struct TextWriter {
  std::FILE* file = nullptr;
  std::string pending;
  bool failed = false;
};

TextWriter make_text_writer(std::FILE* file);

bool write_text(TextWriter& writer, std::string_view text);

// Hands everything written so far to the stream and flushes it.
bool flush_text(TextWriter& writer);

}  // namespace vodiv
