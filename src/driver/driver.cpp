#include "driver/driver.h"

#include <string>

#include "diag/diagnostics.h"
#include "driver/banner.h"
#include "driver/command_line.h"
#include "driver/output_name.h"
#include "host/compiler.h"
#include "host/files.h"
#include "host/signals.h"
#include "host/text_file.h"
#include "scanner/parallel_file.h"
#include "scanner/scanner.h"

namespace vodiv {

namespace {

int fail(const Console& err, ResultCode code) {
  report_plain(err, code);
  return code_number(code);
}

// Converts between the two streams and finishes the intermediate file. A
// failure is reported here or by the scanner, once.
ResultCode convert_streams(ByteSource& source, ByteSink& output, const std::string& base_name,
                           const Console& err, const ParallelPlan& plan) {
  TextReader reader = make_text_reader(source);
  TextWriter writer = make_text_writer(output);
  const ResultCode result = preprocess_file_in_parallel(reader, writer, base_name, err, plan);
  // What is already converted stays on disk even after a conversion error.
  // Lines are handed to the system in blocks, so a failed write may only show
  // here, after later lines were scanned: it still wins, since the file then
  // lacks lines that were converted.
  const bool finished = finish_text(writer);
  if (result != ResultCode::OUTPUT_NOT_WRITTEN && !finished) {
    report_plain(err, ResultCode::OUTPUT_NOT_WRITTEN);
    return ResultCode::OUTPUT_NOT_WRITTEN;
  }
  return result;
}

ResultCode open_failure(const Console& err, OutputStatus status) {
  const ResultCode code =
      status == OutputStatus::SAME_FILE ? ResultCode::SAME_FILE : ResultCode::OUTPUT_NOT_OPENED;
  report_plain(err, code);
  return code;
}

ResultCode convert_source(const std::string& source_name, const std::string& output_name,
                          const std::string& base_name, const Console& err) {
  SourceFile source = open_source_file(source_name);
  if (source.bytes == nullptr) {
    report_plain(err, ResultCode::SOURCE_NOT_OPENED);
    return ResultCode::SOURCE_NOT_OPENED;
  }
  const Interruptions interruptions;
  OutputFile output = create_output_file(output_name, source.identity);
  // Large sources are converted by every core; the bytes are the same.
  const ParallelPlan plan = plan_conversion_here(source.size);
  const ResultCode result =
      output.status == OutputStatus::OPENED
          ? convert_streams(*source.bytes, *output.bytes, base_name, err, plan)
          : open_failure(err, output.status);
  // Stopped by a signal, the tool leaves no cut-off intermediate file behind
  // and ends as the signal would have ended it.
  if (const int signal = interruptions.caught(); signal != 0) {
    if (output.regular_file) {
      remove_file(output_name);
    }
    end_by_signal(signal);
  }
  return result;
}

}  // namespace

int run_driver(const std::vector<std::string_view>& arguments, const Console& out,
               const Console& err) {
  print_banner(out);
  if (arguments.empty()) {
    print_usage(out);
    return 0;
  }
  const CommandLine command = read_command_line(
      arguments, slash_starts_paths() ? SlashRule::SHORT_ONLY : SlashRule::ALWAYS_OPTION);
  if (command.usage_requested) {
    print_usage(out);
    return 0;
  }
  if (!command.source_seen) {
    return fail(err, ResultCode::NO_FILE_NAME);
  }
  std::string output_name;
  std::string base_name;
  derive_output_name(command.source_name, output_name, base_name);
  upper_case_file_part(output_name);
  if (names_equal_ignoring_case(command.source_name, output_name) ||
      is_same_existing_file(command.source_name, output_name)) {
    return fail(err, ResultCode::SAME_FILE);
  }

  const ResultCode conversion_result =
      convert_source(command.source_name, output_name, base_name, err);
  if (is_failure(conversion_result)) {
    return code_number(conversion_result);
  }
  if (conversion_result == ResultCode::WARNING) {
    write_own_text(err, "\n");
  }
  int compile_result = 0;
  if (command.call_compiler) {
    compile_result = run_compiler(output_name, command.second_name, command.compiler_options);
  }
  if (command.delete_intermediate && compile_result == 0) {
    remove_file(output_name);
  }
  return compile_result != 0 ? compile_result : code_number(conversion_result);
}

}  // namespace vodiv
