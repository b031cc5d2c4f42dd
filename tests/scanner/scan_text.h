#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "scanner/scanner.h"

namespace vodiv {

// "カウント数が整数値ではありません"
constexpr std::string_view kNotWhole =
    "\x83\x4a\x83\x45\x83\x93\x83\x67\x90\x94\x82\xaa\x90\xae\x90\x94\x92\x6c\x82\xc5\x82\xcd\x82"
    "\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1";

// The warning line for the base name SONG.MML at a zero-filled line number.
inline std::string warning_line(const char* line_number) {
  return std::string("SONG.MML    (") + line_number + ")  Warning : " + std::string(kNotWhole) +
         "\n";
}

struct ScanRun {
  std::string output;
  std::string diagnostics;
  ResultCode result = ResultCode::OK;
  FileSettings settings;
};

// Feeds the text line by line, each with its line feed, through one scanner,
// as the file loop does, and stops at the first error.
inline ScanRun scan_text(std::string_view text) {
  ScanRun run;
  char* data = nullptr;
  size_t size = 0;
  std::FILE* stream = open_memstream(&data, &size);
  const Console console{stream, Charset::SHIFT_JIS};
  Scanner scanner;
  size_t start = 0;
  while (start < text.size()) {
    const size_t feed = text.find('\n', start);
    const size_t end = feed == std::string_view::npos ? text.size() : feed + 1;
    run.result = scan_line(scanner, text.substr(start, end - start), "SONG.MML", console);
    if (is_failure(run.result)) {
      break;
    }
    run.output += scanner.output_line;
    start = end;
  }
  std::fclose(stream);
  run.diagnostics.assign(data, size);
  std::free(data);
  run.settings = scanner.settings;
  return run;
}

}  // namespace vodiv
