#pragma once

#include <string>
#include <string_view>

#include "host/name_code_page.h"

namespace vodiv {

// Names are bytes read in the given code page: in code page 932 the second
// byte of a double-byte character is part of that character, never a
// letter to upper-case or a separator.

// The intermediate file's path (beside the source, extension m?i, case kept)
// and the source's file name without its directory.
void derive_output_name(std::string_view source_name, std::string& output_name,
                        std::string& base_name, NameCodePage code_page);

// Upper-cases a to z in the file part only: the directory is kept as typed,
// since on a case-sensitive file system another case is another directory.
void upper_case_file_part(std::string& path, NameCodePage code_page);

// Equality with a to z taken as A to Z, every other byte compared exactly.
bool names_equal_ignoring_case(std::string_view first, std::string_view second,
                               NameCodePage code_page);

}  // namespace vodiv
