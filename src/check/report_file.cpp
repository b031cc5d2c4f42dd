/*
 * Turns the records of a check into report lines while the check is still running. The record
 * writer here is handed to check_stream or check_file, appends each record to the text of one
 * block and lets the block go out when it is full. Both entry points then flush the rest and put
 * the result into the outcome.
 */
#include "check/report_file.h"

#include "check/block_writer.h"
#include "check/format.h"
#include "check/screen_column.h"

namespace vodiv {

namespace {

class Reporter final : public RecordWriter {
 public:
  // form_ is built from name_, so name_ has to stay declared before it.
  Reporter(std::string_view name, const ReportRequest& request, ByteSink& out)
      : name_(request.format == OutputFormat::GNU ? gnu_file_name(name) : std::string(name)),
        form_{name_, request.format, request.language},
        explain_(request.explain),
        screen_(request.tab_stop),
        block_(out) {}

  void diagnostic(const DiagnosticRecord& record, std::string_view line) override {
    append_diagnostic(block_.text(), form_, record, line, screen_);
    block_.write_if_full();
  }

  void expansion(const ExpansionRecord& record) override {
    if (explain_) {
      append_expansion(block_.text(), form_, record, screen_);
      block_.write_if_full();
    }
  }

  // Tells the check whether the output still takes what is written.
  bool writing() const override { return block_.written(); }

  // Writes what is left; false once a write was refused.
  bool flush() { return block_.flush(); }

 private:
  std::string name_;  // as the lines give it
  LineForm form_;
  bool explain_;
  ScreenColumns screen_;
  BlockWriter block_;
};

}  // namespace

FileCheck file_check(const ReportRequest& request) {
  return FileCheck{request.max_errors, nullptr, request.stdin_name};
}

FileOutcome report_source(const std::string& name, ByteSource& source, const ReportRequest& request,
                          ByteSink& out) {
  Reporter reporter(name, request, out);
  FileOutcome outcome = check_stream(name, source, file_check(request), reporter);
  // The last, partly filled block goes out only here, so its refusal can show only in this result.
  outcome.written = reporter.flush();
  return outcome;
}

FileOutcome report_file(const std::string& argument, const ReportRequest& request, ByteSink& out) {
  const FileCheck check = file_check(request);
  // The same check gives the reported name and drives the checking, so both use one stdin_name.
  Reporter reporter(reported_name(argument, check), request, out);
  FileOutcome outcome = check_file(argument, check, reporter);
  outcome.written = reporter.flush();
  return outcome;
}

}  // namespace vodiv
