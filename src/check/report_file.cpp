#include "check/report_file.h"

#include "check/format.h"
#include "check/screen_column.h"
#include "convert/convert_file.h"

namespace vodiv {

namespace {

// Lines are gathered up to about this size before they are written: few
// writes for many lines, and a bound on what waits.
constexpr size_t kBlockSize = 64 * 1024;

class Reporter final : public ConversionObserver {
 public:
  Reporter(const std::string& name, const ReportRequest& request, ByteSink& out)
      : form_{name, request.format, request.language},
        explain_(request.explain),
        max_errors_(request.max_errors),
        out_(out) {}

  void diagnostic(const DiagnosticRecord& record, std::string_view line) override {
    if (record.code == ResultCode::WARNING) {
      outcome_.warnings = true;
    } else {
      outcome_.errors = true;
    }
    append_diagnostic(block_, form_, record, line, screen_);
    hand_on(kBlockSize);
  }

  // A failed construct may give two records (200, then 201): it is one error.
  bool resumes_after_error() override {
    ++errors_;
    return max_errors_ == 0 || errors_ < max_errors_;
  }

  void expansion(const ExpansionRecord& record) override {
    if (explain_) {
      append_expansion(block_, form_, record, screen_);
      hand_on(kBlockSize);
    }
  }

  // Writes what is left; the outcome of the whole file.
  FileOutcome finish() {
    hand_on(1);
    return outcome_;
  }

 private:
  // Writes the lines gathered once they come to `least` bytes. After a
  // refused write nothing more is written: the run is failing.
  void hand_on(size_t least) {
    if (block_.size() < least) {
      return;
    }
    if (outcome_.written) {
      outcome_.written = out_.write(block_);
    }
    block_.clear();
  }

  LineForm form_;
  bool explain_;
  uint64_t max_errors_;
  uint64_t errors_ = 0;
  ByteSink& out_;
  ScreenColumns screen_;
  std::string block_;
  FileOutcome outcome_;
};

}  // namespace

FileOutcome report_source(const std::string& name, ByteSource& source, const ReportRequest& request,
                          ByteSink& out) {
  const ConversionNames names = name_conversion(name);
  Reporter reporter(name, request, out);
  DiscardSink discard;
  convert_stream(source, discard, ConversionRequest{names.base, Console{}, &reporter, 0});
  return reporter.finish();
}

FileOutcome report_file(const std::string& name, const ReportRequest& request, ByteSink& out) {
  ConversionNames names;
  SourceFile source;
  const ResultCode opened = open_conversion(name, names, source);
  if (!is_failure(opened)) {
    return report_source(name, *source.bytes, request, out);
  }
  Reporter reporter(name, request, out);
  DiagnosticRecord record;
  record.code = opened;
  reporter.diagnostic(record, {});
  return reporter.finish();
}

}  // namespace vodiv
