#include "driver/driver.h"

#include <string>

#include "driver/banner.h"
#include "driver/command_line.h"
#include "driver/output_name.h"
#include "host/system.h"
#include "host/text_file.h"
#include "scanner/scanner.h"

namespace vodiv {

namespace {

int fail(const Console& err, ResultCode code) {
  report_plain(err, code);
  return code_number(code);
}

// Opens both files, converts, closes both. A failure is reported here or
// by the scanner, once.
ResultCode convert_source(const std::string& source_name, const std::string& output_name,
                          const std::string& base_name, const Console& err) {
  std::FILE* source = open_source_file(source_name);
  if (source == nullptr) {
    report_plain(err, ResultCode::SOURCE_NOT_OPENED);
    return ResultCode::SOURCE_NOT_OPENED;
  }
  std::FILE* output = create_output_file(output_name);
  if (output == nullptr) {
    close_file(source);
    report_plain(err, ResultCode::OUTPUT_NOT_OPENED);
    return ResultCode::OUTPUT_NOT_OPENED;
  }
  TextReader reader = make_text_reader(source);
  TextWriter writer = make_text_writer(output);
  ResultCode result = preprocess_file(reader, writer, base_name, err);
  close_file(source);
  // What is already converted stays on disk even after a conversion error.
  // Lines are handed to the system in blocks, so a failed write may only show
  // here, after later lines were scanned: it still wins, since the file then
  // lacks lines that were converted.
  const bool flushed = flush_text(writer);
  const bool closed = close_file(output);
  if (result != ResultCode::OUTPUT_NOT_WRITTEN && !(flushed && closed)) {
    report_plain(err, ResultCode::OUTPUT_NOT_WRITTEN);
    return ResultCode::OUTPUT_NOT_WRITTEN;
  }
  return result;
}

}  // namespace

int run_driver(const std::vector<std::string_view>& arguments, const Console& out,
               const Console& err) {
  print_banner(out);
  // Diagnostics go unbuffered to the error stream; the banner must come first.
  flush_console();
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
    flush_console();
    compile_result = run_compiler(output_name, command.second_name, command.compiler_options);
  }
  if (command.delete_intermediate && compile_result == 0) {
    remove_file(output_name);
  }
  return compile_result != 0 ? compile_result : code_number(conversion_result);
}

}  // namespace vodiv
