#include "convert/convert_file.h"

#include "convert/output_name.h"
#include "convert/parallel_file.h"
#include "host/signals.h"
#include "host/text_file.h"
#include "scanner/scanner.h"

namespace vodiv {

namespace {

ResultCode open_failure(const Console& err, OutputStatus status) {
  const ResultCode code = status == OutputStatus::SAME_FILE ? ResultCode::SAME_FILE
                          : status == OutputStatus::NO_ROOM ? ResultCode::OUTPUT_NOT_WRITTEN
                                                            : ResultCode::OUTPUT_NOT_OPENED;
  report_plain(err, code);
  return code;
}

// A name that may not be replaced is one that could not be opened; the
// system failing while it puts the file there is a failed write.
ResultCode place_failure(const Console& err, PlaceStatus status) {
  const ResultCode code = status == PlaceStatus::REFUSED ? ResultCode::OUTPUT_NOT_OPENED
                                                         : ResultCode::OUTPUT_NOT_WRITTEN;
  report_plain(err, code);
  return code;
}

ResultCode convert_text(TextReader& reader, TextWriter& writer, const ConversionRequest& request) {
  // The threads carry no observer.
  if (request.observer != nullptr) {
    return preprocess_file(reader, writer, request.base_name, request.console, request.observer);
  }
  return preprocess_file_in_parallel(reader, writer, request.base_name, request.console,
                                     plan_conversion_here(request.source_size));
}

// A small source is read, and its text written, in blocks of about its own
// size: blocks made for large ones cost a small song more than converting
// it. A source that has grown since is still read whole, in more blocks.
size_t block_for(uint64_t source_size) {
  constexpr size_t kSmallest = size_t{4} << 10;
  constexpr size_t kLargest = size_t{1} << 20;
  return source_size < kSmallest  ? kSmallest
         : source_size < kLargest ? static_cast<size_t>(source_size) + 1
                                  : kLargest;
}

// What a conversion error leaves is what callers read, up to the failing
// line; a file that could not be read or written whole is thrown away.
bool keeps_what_was_written(ResultCode result) {
  return result != ResultCode::SOURCE_NOT_OPENED && result != ResultCode::OUTPUT_NOT_WRITTEN;
}

}  // namespace

ConversionNames name_conversion(std::string_view source_name, NameCodePage code_page) {
  ConversionNames names;
  derive_output_name(source_name, names.output, names.base, code_page);
  upper_case_file_part(names.output, code_page);
  return names;
}

ConversionNames name_conversion(std::string_view source_name) {
  return name_conversion(source_name, file_name_code_page());
}

ResultCode find_conversion_names(const std::string& source_name, ConversionNames& names) {
  const NameCodePage code_page = file_name_code_page();
  names = name_conversion(source_name, code_page);
  return names_equal_ignoring_case(source_name, names.output, code_page) ||
                 is_same_existing_file(source_name, names.output)
             ? ResultCode::SAME_FILE
             : ResultCode::OK;
}

ResultCode open_conversion(const std::string& source_name, ConversionNames& names,
                           SourceFile& source) {
  if (find_conversion_names(source_name, names) == ResultCode::SAME_FILE) {
    return ResultCode::SAME_FILE;
  }
  source = open_source_file(source_name);
  return source.bytes == nullptr ? ResultCode::SOURCE_NOT_OPENED : ResultCode::OK;
}

ResultCode convert_stream(ByteSource& source, ByteSink& output, const ConversionRequest& request) {
  const size_t block = block_for(request.source_size);
  TextReader reader = make_text_reader(source, block);
  TextWriter writer = make_text_writer(output, block);
  const ResultCode result = convert_text(reader, writer, request);
  // What is already converted stays on disk even after a conversion error.
  // Lines are handed to the system in blocks, so a failed write may only show
  // here, after later lines were scanned: it still wins, since the file then
  // lacks lines that were converted.
  const bool finished = finish_text(writer);
  if (result != ResultCode::OUTPUT_NOT_WRITTEN && !finished) {
    report_plain(request.console, ResultCode::OUTPUT_NOT_WRITTEN);
    return ResultCode::OUTPUT_NOT_WRITTEN;
  }
  return result;
}

ResultCode observe_conversion(std::string_view source_name, ByteSource& source,
                              ConversionObserver& observer) {
  // Nothing is kept of what it writes, so small blocks will do.
  constexpr size_t kBlock = size_t{1} << 16;
  DiscardSink discard;
  TextReader reader = make_text_reader(source, kBlock);
  TextWriter writer = make_text_writer(discard, kBlock);
  return preprocess_file(reader, writer, name_conversion(source_name).base, Console{}, &observer);
}

ResultCode convert_file(SourceFile& source, const ConversionNames& names, const Console& err,
                        FileIdentity& written) {
  const Interruptions interruptions;
  OutputFile output = create_output_file(names.output, source.identity);
  const ConversionRequest request{names.base, err, nullptr, source.size};
  ResultCode result = output.status == OutputStatus::OPENED
                          ? convert_stream(*source.bytes, *output.bytes, request)
                          : open_failure(err, output.status);
  if (const int signal = interruptions.caught(); signal != 0) {
    output.bytes.reset();
    output.replacement.reset();
    end_by_signal(signal);
  }
  if (output.status == OutputStatus::OPENED && keeps_what_was_written(result)) {
    const PlaceStatus placed = put_output_in_place(output);
    if (placed != PlaceStatus::PLACED) {
      result = place_failure(err, placed);
    } else {
      written = written_file(output);
    }
  }
  // Come while the file was put in place: it is whole, and it stays.
  if (const int signal = interruptions.caught(); signal != 0) {
    end_by_signal(signal);
  }
  return result;
}

}  // namespace vodiv
