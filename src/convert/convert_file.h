#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "diag/diagnostics.h"
#include "host/byte_io.h"
#include "host/console.h"
#include "host/files.h"
#include "host/name_code_page.h"
#include "mml/result_code.h"

namespace vodiv {

// The file-level conversion that vodiv, vodiv-check and vodiv-lsp share.

// The names a conversion of a source uses.
struct ConversionNames {
  std::string output;  // the intermediate file, beside the source, its file part upper-cased
  std::string base;    // the source's file name, which heads every report
};

// Names read in the code page given, or in the one this process's names
// are in.
ConversionNames name_conversion(std::string_view source_name, NameCodePage code_page);
ConversionNames name_conversion(std::string_view source_name);

// Finds the names of the source's conversion; SAME_FILE when the
// intermediate file would be the source itself (by name, or as the same
// existing file), else OK. Nothing is reported.
ResultCode find_conversion_names(const std::string& source_name, ConversionNames& names);

// Opens the source once its names are found: as find_conversion_names,
// and SOURCE_NOT_OPENED when it cannot be read. Nothing is reported: the
// caller says it in its own form.
ResultCode open_conversion(const std::string& source_name, ConversionNames& names,
                           SourceFile& source);

// What a conversion of one source needs besides its bytes.
struct ConversionRequest {
  std::string_view base_name;
  Console console;                         // where reports go; none for the companions
  ConversionObserver* observer = nullptr;  // sees each report and expansion
  uint64_t source_size = 0;                // decides whether threads are worth it
};

// Converts the source into the output and finishes the text: large
// sources by every core, the rest, and every conversion that is observed,
// by one thread; the bytes are the same. A failure is reported here or by
// the scanner, once.
ResultCode convert_stream(ByteSource& source, ByteSink& output, const ConversionRequest& request);

// Converts the source as vodiv -S does into nothing, for a tool that wants
// only what the observer is told; the name is the source's as given.
ResultCode observe_conversion(std::string_view source_name, ByteSource& source,
                              ConversionObserver& observer);

// vodiv's conversion of an opened source into its intermediate file. The
// text goes to a new file that replaces the intermediate file whole once
// it is finished, after a conversion error too; a failed read or write, a
// signal or an exception removes that new file and leaves the intermediate
// file as it was. Stopped by a signal, it ends the process as the signal
// would have. `written` is the file left at the intermediate file's name,
// unless none was (a device, or a failure that left the name as it was).
ResultCode convert_file(SourceFile& source, const ConversionNames& names, const Console& err,
                        FileIdentity& written);

}  // namespace vodiv
