#pragma once

// What the end-to-end tests share: files in and out of a scratch directory,
// lines of text, and the word lists that exec wants.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace vodiv {

// Relative path -> content. A directory is listed as "name/" with no content,
// a symbolic link as "-> target", a pipe as "(fifo)" and never read.
using Files = std::map<std::string, std::string>;

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return std::move(content).str();
}

inline void write_file(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Everything below dir.
inline Files list_files(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  Files files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = entry.path().lexically_relative(dir).generic_string();
    if (entry.is_symlink()) {
      files[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      files[name + "/"] = "";
    } else if (entry.is_fifo()) {
      files[name] = "(fifo)";
    } else {
      files[name] = read_file(entry.path());
    }
  }
  return files;
}

// A fresh directory under the system's temporary one, removed with all it
// holds at the end; empty when it could not be made.
inline std::filesystem::path make_scratch_directory(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  return mkdtemp(pattern.data()) != nullptr ? std::filesystem::path(pattern)
                                            : std::filesystem::path();
}

inline void remove_scratch_directory(const std::filesystem::path& dir) {
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

// The text's lines without their feeds.
inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// argv or envp for the words, which must outlive it.
inline std::vector<char*> word_pointers(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& word : words) {
    pointers.push_back(word.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace vodiv
