#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <string_view>

#include "host/console.h"
#include "host/system.h"

extern char** environ;

namespace vodiv {

namespace {

constexpr std::string_view kCompilerName = "zrk";

bool is_executable_file(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Looks the compiler up in PATH alone: an empty entry does not stand for the
// current directory, so a zrk lying in the song's folder is never run by chance.
std::string find_compiler() {
  const char* path = std::getenv("PATH");
  std::string search;
  if (path != nullptr) {
    search = path;
  } else {
    size_t size = confstr(_CS_PATH, nullptr, 0);
    if (size > 0) {
      search.resize(size);
      confstr(_CS_PATH, search.data(), size);
      search.resize(size - 1);
    }
  }
  size_t start = 0;
  while (start <= search.size()) {
    size_t colon = search.find(':', start);
    if (colon == std::string::npos) {
      colon = search.size();
    }
    std::string_view dir(search.data() + start, colon - start);
    if (!dir.empty()) {
      std::string candidate(dir);
      if (candidate.back() != '/') {
        candidate.push_back('/');
      }
      candidate.append(kCompilerName);
      if (is_executable_file(candidate)) {
        return candidate;
      }
    }
    start = colon + 1;
  }
  return {};
}

}  // namespace

bool slash_starts_paths() {
  return true;
}

Charset console_charset() {
  // Only the character type is taken from the environment; nothing else
  // about the output may depend on the locale.
  if (std::setlocale(LC_CTYPE, "") == nullptr) {
    return Charset::SHIFT_JIS;
  }
  std::string_view codeset = nl_langinfo(CODESET);
  return codeset == "UTF-8" || codeset == "utf-8" || codeset == "UTF8" || codeset == "utf8"
             ? Charset::UTF8
             : Charset::SHIFT_JIS;
}

std::string shift_jis_to_utf8(std::string_view text) {
  iconv_t converter = iconv_open("UTF-8", "CP932");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    return std::string(text);
  }
  std::string input(text);
  std::string output(text.size() * 3 + 4, '\0');
  char* in = input.data();
  size_t in_left = input.size();
  char* out = output.data();
  size_t out_left = output.size();
  const size_t converted = iconv(converter, &in, &in_left, &out, &out_left);
  iconv_close(converter);
  if (converted == static_cast<size_t>(-1)) {
    return std::string(text);
  }
  output.resize(output.size() - out_left);
  return output;
}

std::string shift_jis_to_utf8_replacing(std::string_view text) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string output;
  output.reserve(text.size());
  iconv_t converter = iconv_open("UTF-8", "CP932");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    // Without a converter only ASCII can be shown as it is.
    for (char c : text) {
      if (static_cast<unsigned char>(c) < 0x80) {
        output += c;
      } else {
        output += kReplacement;
      }
    }
    return output;
  }
  std::string input(text);
  char* in = input.data();
  size_t in_left = input.size();
  char buffer[512];
  while (in_left > 0) {
    char* out = buffer;
    size_t out_left = sizeof buffer;
    const size_t converted = iconv(converter, &in, &in_left, &out, &out_left);
    output.append(buffer, static_cast<size_t>(out - buffer));
    if (converted == static_cast<size_t>(-1) && errno != E2BIG) {
      // The byte at `in` begins no character (or an unfinished one at the
      // end): it alone is replaced, and the next byte is tried afresh.
      output += kReplacement;
      ++in;
      --in_left;
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(converter);
  return output;
}

std::unique_ptr<ByteSource> open_source_file(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return nullptr;
  }
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return std::make_unique<StdioSource>(file);
}

bool ConsoleSink::write(std::string_view bytes) {
  const int descriptor = stream_ == STANDARD_OUTPUT ? STDOUT_FILENO : STDERR_FILENO;
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(descriptor, data, left);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

bool is_same_existing_file(const std::string& first, const std::string& second) {
  struct stat a;
  struct stat b;
  return stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

int run_compiler(const std::string& output_name, const std::string& second_name,
                 const std::vector<std::string>& compiler_options) {
  std::string program = find_compiler();
  if (program.empty()) {
    return -1;
  }
  std::string name(kCompilerName);
  std::vector<char*> argv;
  argv.push_back(name.data());
  argv.push_back(const_cast<char*>(output_name.c_str()));
  if (!second_name.empty()) {
    argv.push_back(const_cast<char*>(second_name.c_str()));
  }
  for (const std::string& option : compiler_options) {
    argv.push_back(const_cast<char*>(option.c_str()));
  }
  argv.push_back(nullptr);

  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    return -1;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      return -1;
    }
  }
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status);
  }
  if (WIFSIGNALED(status)) {
    return 128 + WTERMSIG(status);
  }
  return -1;
}

}  // namespace vodiv
