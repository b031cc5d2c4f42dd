#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "host/byte_buffer.h"
#include "host/text_file.h"
#include "scanner/scanner.h"
#include "support/byte_doubles.h"
#include "support/tool_texts.h"

namespace vodiv {

// The warning line for the base name SONG.MML.
inline std::string warning_line(unsigned long line_number) {
  return tool_text::warning_line("SONG.MML", line_number);
}

// The scanner writes each line feed as CR LF. Once every line feed is seen
// to come with its CR, and no CR stands alone, the text is given back with
// plain line feeds, so the cases can be written as the source is.
inline std::string without_returns(std::string_view text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 == text.size() || text[i + 1] != '\n') {
        ADD_FAILURE() << "a carriage return without a line feed at byte " << i;
      }
      continue;
    }
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
      ADD_FAILURE() << "a line feed without a carriage return at byte " << i;
    }
    plain.push_back(text[i]);
  }
  return plain;
}

// scan_text_lines for text without the padding after it: a padded copy.
inline ResultCode scan_unpadded(Scanner& scanner, std::string_view lines, ByteBuffer& block) {
  std::string padded(lines);
  padded.append(kTextPadding, '\0');
  return scan_text_lines(scanner, std::string_view(padded.data(), lines.size()), block);
}

struct ScanRun {
  std::string output;
  std::string diagnostics;
  ResultCode result = ResultCode::OK;
  FileSettings settings;
};

// Feeds the text line by line, each with its line feed, through one scanner
// into one block, as the file loop does, and stops at the first error.
inline ScanRun scan_text(std::string_view text) {
  ScanRun run;
  CaptureSink err;
  Scanner scanner = make_scanner(Console{&err, Charset::SHIFT_JIS}, "SONG.MML");
  ByteBuffer block;
  size_t start = 0;
  while (start < text.size()) {
    const size_t feed = text.find('\n', start);
    const size_t end = feed == std::string_view::npos ? text.size() : feed + 1;
    const size_t before = block.size();
    run.result = scan_unpadded(scanner, text.substr(start, end - start), block);
    if (is_failure(run.result)) {
      // The failing line is taken off the block again.
      EXPECT_EQ(block.size(), before);
      break;
    }
    start = end;
  }
  run.output = without_returns(block.view());
  run.diagnostics = err.text();
  run.settings = scanner.carried.settings;
  return run;
}

}  // namespace vodiv
