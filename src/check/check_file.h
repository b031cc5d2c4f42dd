#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "diag/diagnostics.h"
#include "host/byte_io.h"

namespace vodiv {

// The checking of one file that both writers of vodiv-check share: the
// conversion into nothing, the error limit, the fault of a whole file and
// the end of the checking once the output is refused.

// What one file gave.
struct FileOutcome {
  // Failed commands and constructs (a 200 and its 201 are one), or the
  // fault of the whole file.
  uint64_t errors = 0;
  uint64_t warnings = 0;
  bool written = true;  // false once the output refused a write
};

// Where the records of a file go, in file order, as the conversion finds
// them; the views last only for the call.
class RecordWriter {
 public:
  virtual ~RecordWriter() = default;
  virtual void diagnostic(const DiagnosticRecord& record, std::string_view line) = 0;
  virtual void expansion(const ExpansionRecord& record) = 0;
  // False once the output refused a write: the checking ends there.
  virtual bool writing() const = 0;
};

// The file argument that stands for standard input.
inline constexpr std::string_view kStandardInput = "-";

// How one file is checked.
struct FileCheck {
  uint64_t max_errors = 0;        // errors before the checking stops; 0: no limit
  std::string* kept = nullptr;    // when given, gets every byte the conversion read
  std::string_view stdin_name{};  // the file that standard input stands for; none: "-"
};

// The name a file argument is reported by: standard input by the name given
// for it, when one was.
std::string_view reported_name(std::string_view argument, const FileCheck& check);

// Checks the source as vodiv -S converts it, into nothing. Unlike vodiv, the
// checking goes on after an error with the next line, up to the limit.
FileOutcome check_stream(std::string_view name, ByteSource& source, const FileCheck& check,
                         RecordWriter& writer);

// The same for a file by name; what vodiv would refuse before reading the
// file (106) or cannot read (103) is one diagnostic of the whole file.
FileOutcome check_file(const std::string& name, const FileCheck& check, RecordWriter& writer);

}  // namespace vodiv
