#include "check/check_file.h"

#include <memory>

#include "driver/output_name.h"
#include "host/files.h"
#include "host/text_file.h"
#include "scanner/scanner.h"

namespace vodiv {

namespace {

class Collector final : public ConversionObserver {
 public:
  Collector(CheckedFile& file, bool with_expansions)
      : file_(file), with_expansions_(with_expansions) {}

  void diagnostic(const DiagnosticRecord& record) override { file_.items.emplace_back(record); }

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

CheckedFile whole_file_fault(const std::string& name, ResultCode code) {
  CheckedFile file{name, {}};
  DiagnosticRecord record;
  record.code = code;
  file.items.emplace_back(record);
  return file;
}

}  // namespace

CheckedFile check_source(const std::string& name, ByteSource& source, bool with_expansions) {
  CheckedFile file{name, {}};
  std::string output_name;
  std::string base_name;
  derive_output_name(name, output_name, base_name);
  Collector collector(file, with_expansions);
  TextReader reader = make_text_reader(source);
  DiscardSink discard;
  TextWriter writer = make_text_writer(discard);
  preprocess_file(reader, writer, base_name, Console{}, &collector);
  return file;
}

CheckedFile check_file(const std::string& name, bool with_expansions) {
  std::string output_name;
  std::string base_name;
  derive_output_name(name, output_name, base_name);
  upper_case_file_part(output_name);
  if (names_equal_ignoring_case(name, output_name) || is_same_existing_file(name, output_name)) {
    return whole_file_fault(name, ResultCode::SAME_FILE);
  }
  const SourceFile source = open_source_file(name);
  if (source.bytes == nullptr) {
    return whole_file_fault(name, ResultCode::SOURCE_NOT_OPENED);
  }
  return check_source(name, *source.bytes, with_expansions);
}

bool has_error(const CheckedFile& file) {
  for (const CheckItem& item : file.items) {
    const auto* record = std::get_if<DiagnosticRecord>(&item);
    if (record != nullptr && record->code != ResultCode::WARNING) {
      return true;
    }
  }
  return false;
}

bool has_warning(const CheckedFile& file) {
  for (const CheckItem& item : file.items) {
    const auto* record = std::get_if<DiagnosticRecord>(&item);
    if (record != nullptr && record->code == ResultCode::WARNING) {
      return true;
    }
  }
  return false;
}

}  // namespace vodiv
