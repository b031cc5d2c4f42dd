#pragma once

#include <string>
#include <string_view>

namespace vodiv {

// The intermediate file's path (beside the source, extension m?i, case kept)
// and the source's file name without its directory.
void derive_output_name(std::string_view source_name, std::string& output_name,
                        std::string& base_name);

// Upper-cases a to z in the file part only: the directory is kept as typed,
// since on a case-sensitive file system another case is another directory.
void upper_case_file_part(std::string& path);

// Byte-for-byte equality with a to z taken as A to Z.
bool names_equal_ignoring_case(std::string_view first, std::string_view second);

}  // namespace vodiv
