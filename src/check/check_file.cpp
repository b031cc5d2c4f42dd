#include "check/check_file.h"

#include <memory>

#include "convert/convert_file.h"
#include "host/files.h"
#include "host/standard_input.h"

namespace vodiv {

namespace {

// The source as the conversion reads it: its bytes kept when asked, and its
// end reached early once nothing more can be written.
class CheckedSource final : public ByteSource {
 public:
  CheckedSource(ByteSource& source, const FileCheck& check, const RecordWriter& writer)
      : source_(source), kept_(check.kept), writer_(writer) {}

  ReadResult read(char* data, size_t size) override {
    if (!writer_.writing()) {
      return ReadResult{};
    }
    const ReadResult got = source_.read(data, size);
    if (kept_ != nullptr && !got.failed) {
      kept_->append(data, got.size);
    }
    return got;
  }

 private:
  ByteSource& source_;
  std::string* kept_;
  const RecordWriter& writer_;
};

// Counts what the writer is told, and ends the checking at the limit.
class Counter final : public ConversionObserver {
 public:
  Counter(const FileCheck& check, RecordWriter& writer)
      : max_errors_(check.max_errors), writer_(writer) {}

  void diagnostic(const DiagnosticRecord& record, std::string_view line) override {
    if (record.code == ResultCode::WARNING) {
      ++outcome_.warnings;
    } else if (!failing_) {
      ++outcome_.errors;
      failing_ = true;
    }
    writer_.diagnostic(record, line);
  }

  void expansion(const ExpansionRecord& record) override { writer_.expansion(record); }

  // A failed construct may give two records (200, then 201): it is one error.
  bool resumes_after_error() override {
    failing_ = false;
    return max_errors_ == 0 || outcome_.errors < max_errors_;
  }

  FileOutcome outcome() const {
    FileOutcome outcome = outcome_;
    outcome.written = writer_.writing();
    return outcome;
  }

 private:
  uint64_t max_errors_;
  RecordWriter& writer_;
  bool failing_ =
      false;  // an error was told, and the conversion has not yet asked whether to go on
  FileOutcome outcome_;
};

}  // namespace

std::string_view reported_name(std::string_view argument, const FileCheck& check) {
  return argument == kStandardInput && !check.stdin_name.empty() ? check.stdin_name : argument;
}

FileOutcome check_stream(std::string_view name, ByteSource& source, const FileCheck& check,
                         RecordWriter& writer) {
  CheckedSource checked(source, check, writer);
  Counter counter(check, writer);
  observe_conversion(name, checked, counter);
  return counter.outcome();
}

FileOutcome check_file(const std::string& argument, const FileCheck& check, RecordWriter& writer) {
  ConversionNames names;
  ResultCode refused = ResultCode::OK;
  if (argument == kStandardInput) {
    const std::string name(reported_name(argument, check));
    if (!check.stdin_name.empty()) {
      refused = find_conversion_names(name, names);
    }
    if (!is_failure(refused)) {
      const std::unique_ptr<ByteSource> input = open_standard_input();
      return check_stream(name, *input, check, writer);
    }
  } else {
    SourceFile source;
    refused = open_conversion(argument, names, source);
    if (!is_failure(refused)) {
      return check_stream(argument, *source.bytes, check, writer);
    }
    // Where vodiv takes only a regular file, a pipe by name is read as "-" is.
    if (refused == ResultCode::SOURCE_NOT_OPENED) {
      if (const std::unique_ptr<ByteSource> stream = open_stream_file(argument)) {
        return check_stream(argument, *stream, check, writer);
      }
    }
  }
  Counter counter(check, writer);
  DiagnosticRecord record;
  record.code = refused;
  counter.diagnostic(record, {});
  return counter.outcome();
}

}  // namespace vodiv
