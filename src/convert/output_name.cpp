#include "convert/output_name.h"

#include "host/shift_jis_encode.h"

namespace vodiv {

namespace {

bool is_cp932_trail_byte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

// The bytes of the character that starts at `at`. A lead byte stands alone
// when no second byte can follow it, so a dot or a slash after it is still
// one.
size_t character_size(std::string_view text, size_t at, NameCodePage code_page) {
  return code_page == NameCodePage::CP932 && is_shift_jis_lead_byte(text[at]) &&
                 at + 1 < text.size() && is_cp932_trail_byte(text[at + 1])
             ? 2
             : 1;
}

// Both separators end the directory part, so names typed for either system work.
size_t file_part_start(std::string_view path, NameCodePage code_page) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); i += character_size(path, i, code_page)) {
    if (path[i] == '/' || path[i] == '\\') {
      start = i + 1;
    }
  }
  return start;
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The middle letter of the intermediate's extension, from the source's
// extension (the text after the dot): its second character if that is p, v
// or z in either case, else v.
char middle_letter(std::string_view extension, NameCodePage code_page) {
  if (extension.empty()) {
    return 'v';
  }
  const size_t second = character_size(extension, 0, code_page);
  if (second >= extension.size()) {
    return 'v';
  }
  switch (extension[second]) {
    case 'p':
    case 'P':
    case 'v':
    case 'V':
    case 'z':
    case 'Z':
      return extension[second];
    default:
      return 'v';
  }
}

}  // namespace

void derive_output_name(std::string_view source_name, std::string& output_name,
                        std::string& base_name, NameCodePage code_page) {
  const size_t start = file_part_start(source_name, code_page);
  const std::string_view file_part = source_name.substr(start);
  base_name = file_part;
  // No second byte of code page 932 is a dot, so a search by bytes finds it.
  const size_t dot = file_part.rfind('.');
  if (dot == std::string_view::npos) {
    output_name = source_name;
    output_name += ".mvi";
    return;
  }
  output_name = source_name.substr(0, start + dot + 1);
  output_name += 'm';
  output_name += middle_letter(file_part.substr(dot + 1), code_page);
  output_name += 'i';
}

void upper_case_file_part(std::string& path, NameCodePage code_page) {
  for (size_t i = file_part_start(path, code_page); i < path.size();) {
    const size_t size = character_size(path, i, code_page);
    if (size == 1) {
      path[i] = upper(path[i]);
    }
    i += size;
  }
}

bool names_equal_ignoring_case(std::string_view first, std::string_view second,
                               NameCodePage code_page) {
  if (first.size() != second.size()) {
    return false;
  }
  for (size_t i = 0; i < first.size();) {
    const size_t size = character_size(first, i, code_page);
    if (size == 2 ? first.substr(i, 2) != second.substr(i, 2)
                  : upper(first[i]) != upper(second[i])) {
      return false;
    }
    i += size;
  }
  return true;
}

}  // namespace vodiv
