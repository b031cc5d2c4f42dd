#include "driver/driver.h"

#include <cerrno>
#include <string>

#include "convert/convert_file.h"
#include "diag/diagnostics.h"
#include "diag/messages.h"
#include "driver/banner.h"
#include "driver/command_line.h"
#include "host/compiler.h"
#include "host/files.h"

namespace vodiv {

namespace {

// Showing the usage is the whole of such a run, so output that was lost is
// said on standard error and fails it, as for the other tools.
int usage_result(bool written, const Console& out, const Console& err) {
  if (written && (out.sink == nullptr || out.sink->finish())) {
    return 0;
  }
  const int error_number = errno;
  write_own_text(err, lost_output_text(error_number));
  return 1;
}

int fail(const Console& err, ResultCode code) {
  report_plain(err, code);
  return code_number(code);
}

// Opens and converts the source, which is closed again before the compiler
// runs.
ResultCode convert_named_source(const std::string& source_name, ConversionNames& names,
                                const Console& err, FileIdentity& written) {
  SourceFile source;
  const ResultCode opened = open_conversion(source_name, names, source);
  if (is_failure(opened)) {
    report_plain(err, opened);
    return opened;
  }
  return convert_file(source, names, err, written);
}

}  // namespace

int run_driver(const std::vector<std::string_view>& arguments, const Console& out,
               const Console& err) {
  const bool banner_written = print_banner(out);
  if (arguments.empty()) {
    return usage_result(print_usage(out) && banner_written, out, err);
  }
  const CommandLine command = read_command_line(
      arguments, slash_starts_paths() ? SlashRule::SHORT_ONLY : SlashRule::ALWAYS_OPTION);
  if (command.usage_requested) {
    return usage_result(print_usage(out) && banner_written, out, err);
  }
  if (!command.source_seen) {
    return fail(err, ResultCode::NO_FILE_NAME);
  }
  ConversionNames names;
  FileIdentity written;
  const ResultCode conversion_result =
      convert_named_source(command.source_name, names, err, written);
  if (is_failure(conversion_result)) {
    return code_number(conversion_result);
  }
  if (conversion_result == ResultCode::WARNING) {
    write_own_text(err, "\n");
  }
  int compile_result = 0;
  if (command.call_compiler) {
    compile_result = run_compiler(names.output, command.second_name, command.compiler_options);
  }
  // Another run may have put its own file at the name meanwhile.
  if (command.delete_intermediate && compile_result == 0) {
    remove_file_if_still(names.output, written);
  }
  return compile_result != 0 ? compile_result : code_number(conversion_result);
}

}  // namespace vodiv
