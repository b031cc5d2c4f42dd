/*
 * Runs a conversion for its reports rather than its output. check_source passes convert_stream a
 * Collector, whose callbacks append to one items vector, so diagnostics and expansions stay
 * interleaved as they were reported. The converted bytes go to a DiscardSink.
 */
#include "check/check_file.h"

#include <memory>

#include "convert/convert_file.h"

namespace vodiv {

namespace {

class Collector final : public ConversionObserver {
 public:
  Collector(CheckedFile& file, bool with_expansions)
      : file_(file), with_expansions_(with_expansions) {}

  void diagnostic(const DiagnosticRecord& record, std::string_view) override {
    file_.items.emplace_back(record);
  }

  // The record's views last only for the call, so what is kept is copied.
  void expansion(const ExpansionRecord& record) override {
    if (!with_expansions_) {
      return;
    }
    file_.items.emplace_back(ExpansionNote{record.line_number, std::string(record.line),
                                           record.column, record.end_column,
                                           std::string(record.expansion), *record.settings});
  }

 private:
  CheckedFile& file_;
  bool with_expansions_;
};

}  // namespace

CheckedFile check_source(const std::string& name, ByteSource& source, bool with_expansions) {
  CheckedFile file{name, {}};
  const ConversionNames names = name_conversion(name);
  // The collector writes through a reference to file, so file is created first and must stay in
  // place until the conversion ends.
  Collector collector(file, with_expansions);
  DiscardSink discard;
  convert_stream(source, discard, ConversionRequest{names.base, Console{}, &collector, 0});
  return file;
}

}  // namespace vodiv
