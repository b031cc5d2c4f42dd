/*
 * Runs source text held in memory through report_source and hands back what was written with the
 * outcome, so a test can compare whole reports without touching files. report_text joins a
 * StringSource and a StringSink for one run; gnu_lines and json_lines build the request for it and
 * keep only the output. Each run makes its own source and sink, so nothing carries over to the
 * next.
 */
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "check/report_file.h"
#include "host/byte_io.h"

namespace vodiv::testing {

// A source in memory that, when asked, fails once `fail_at` bytes are read.
class StringSource final : public ByteSource {
 public:
  explicit StringSource(std::string text, size_t fail_at = std::string::npos)
      : text_(std::move(text)), fail_at_(fail_at) {}
  ReadResult read(char* data, size_t size) override {
    // The data ends at whichever limit comes first. With 30 bytes of text and fail_at 10, reads
    // give 7 and 3 bytes and the next one fails; with the default the text simply ends.
    const size_t end = std::min(text_.size(), fail_at_);
    if (pos_ >= end) {
      return ReadResult{0, pos_ >= fail_at_};
    }
    // A few bytes at a time, so lines reach the scanner in several reads.
    const size_t count = std::min({size, end - pos_, size_t{7}});
    std::memcpy(data, text_.data() + pos_, count);
    pos_ += count;
    return ReadResult{count, false};
  }

 private:
  std::string text_;
  size_t fail_at_;
  size_t pos_ = 0;
};

class StringSink final : public ByteSink {
 public:
  bool write(std::string_view bytes) override {
    text.append(bytes);
    return true;
  }
  bool finish() override { return true; }
  std::string text;
};

// What vodiv-check writes for the source, and what it found.
struct Report {
  std::string out;
  FileOutcome outcome;
};

inline Report report_text(const std::string& text, const ReportRequest& request,
                          const std::string& name = "song.upi") {
  StringSource source(text);
  StringSink out;
  const FileOutcome outcome = report_source(name, source, request, out);
  return Report{out.text, outcome};
}

inline std::string gnu_lines(const std::string& text, bool explain = false,
                             MessageLanguage language = MessageLanguage::ENGLISH) {
  return report_text(text, ReportRequest{OutputFormat::GNU, language, explain}).out;
}

inline std::string json_lines(const std::string& text, bool explain = false,
                              MessageLanguage language = MessageLanguage::ENGLISH) {
  return report_text(text, ReportRequest{OutputFormat::JSON, language, explain}).out;
}

inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A final line feed adds no empty line: "a\n\nb\n" gives "a", "" and "b", and empty text gives
  // no lines.
  while (start < text.size()) {
    const size_t feed = text.find('\n', start);
    const size_t end = feed == std::string::npos ? text.size() : feed;
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace vodiv::testing
