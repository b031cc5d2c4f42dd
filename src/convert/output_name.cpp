#include "convert/output_name.h"

namespace vodiv {

namespace {

// Both separators end the directory part, so names typed for either system work.
size_t file_part_start(std::string_view path) {
  size_t separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

void derive_output_name(std::string_view source_name, std::string& output_name,
                        std::string& base_name) {
  const size_t start = file_part_start(source_name);
  const std::string_view file_part = source_name.substr(start);
  base_name = file_part;
  const size_t dot = file_part.rfind('.');
  if (dot == std::string_view::npos) {
    output_name = source_name;
    output_name += ".mvi";
    return;
  }
  output_name = source_name.substr(0, start + dot + 1);
  char middle = 'v';
  if (dot + 2 < file_part.size()) {
    switch (file_part[dot + 2]) {
      case 'p':
      case 'P':
      case 'v':
      case 'V':
      case 'z':
      case 'Z':
        middle = file_part[dot + 2];
        break;
      default:
        break;
    }
  }
  output_name += 'm';
  output_name += middle;
  output_name += 'i';
}

void upper_case_file_part(std::string& path) {
  for (size_t i = file_part_start(path); i < path.size(); ++i) {
    path[i] = upper(path[i]);
  }
}

bool names_equal_ignoring_case(std::string_view first, std::string_view second) {
  if (first.size() != second.size()) {
    return false;
  }
  for (size_t i = 0; i < first.size(); ++i) {
    if (upper(first[i]) != upper(second[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace vodiv
