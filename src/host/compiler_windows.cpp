// Names and words are handed to the system as the bytes typed, in the ANSI
// code page, and never converted.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "host/command_line_quoting.h"
#include "host/compiler.h"

namespace vodiv {

namespace {

constexpr std::string_view kCompilerStem = "zrk";
constexpr std::string_view kExtensions[] = {".com", ".exe", ".bat"};

// What CreateProcess is given: the program it starts and its command line.
struct CompilerCommand {
  std::string application;
  std::string line;
};

bool is_lead_byte(char byte) {
  return IsDBCSLeadByte(static_cast<BYTE>(byte)) != 0;
}

// While the compiler runs, the keys are for it alone. A handler, unlike
// ignoring the keys outright, is not handed on to the compiler.
BOOL WINAPI leave_interruption_to_compiler(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

std::optional<std::string> environment_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) {
    return std::nullopt;
  }
  return std::string(value);
}

bool is_existing_file(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string full_path(const std::string& path) {
  const DWORD size = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) {
    return path;
  }
  std::string full(size, '\0');
  const DWORD length = GetFullPathNameA(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) {
    return path;
  }
  full.resize(length);
  return full;
}

// The current directory (written as "") and then each PATH entry. Windows
// leaves the current directory out when NoDefaultCurrentDirectoryInExePath is
// set, and so do we.
std::vector<std::string> search_directories() {
  std::vector<std::string> directories;
  if (NeedCurrentDirectoryForExePathA("zrk.exe")) {
    directories.emplace_back();
  }
  const std::string path = environment_value("PATH").value_or("");
  size_t start = 0;
  while (start <= path.size()) {
    // ';' and '"' are never the second byte of a double-byte character.
    size_t end = path.find(';', start);
    if (end == std::string::npos) {
      end = path.size();
    }
    std::string entry;
    for (size_t i = start; i < end; ++i) {
      if (path[i] != '"') {
        entry.push_back(path[i]);
      }
    }
    if (!entry.empty()) {
      // Always add a separator: a '\' at the end may be the second byte of a
      // double-byte character, and a doubled separator is harmless.
      entry.push_back('\\');
      directories.push_back(std::move(entry));
    }
    start = end + 1;
  }
  return directories;
}

// Every directory is tried for one extension before the next extension.
std::string find_compiler() {
  const std::vector<std::string> directories = search_directories();
  for (std::string_view extension : kExtensions) {
    for (const std::string& directory : directories) {
      std::string candidate = directory;
      candidate.append(kCompilerStem);
      candidate.append(extension);
      if (is_existing_file(candidate)) {
        return full_path(candidate);
      }
    }
  }
  return {};
}

bool is_batch_file(const std::string& path) {
  return path.size() >= 4 && _stricmp(path.c_str() + path.size() - 4, ".bat") == 0;
}

std::vector<std::string_view> compiler_words(const std::string& output_name,
                                             const std::string& second_name,
                                             const std::vector<std::string>& compiler_options) {
  std::vector<std::string_view> words;
  words.push_back(output_name);
  if (!second_name.empty()) {
    words.push_back(second_name);
  }
  for (const std::string& option : compiler_options) {
    words.push_back(option);
  }
  return words;
}

// A batch file is run by the command interpreter that COMSPEC names; any
// other program is started itself. Nothing when the words cannot be passed.
std::optional<CompilerCommand> compiler_command(const std::string& program,
                                                const std::vector<std::string_view>& words) {
  if (!is_batch_file(program)) {
    return CompilerCommand{program, program_command_line(program, words, is_lead_byte)};
  }
  const std::optional<std::string> interpreter = environment_value("COMSPEC");
  if (!interpreter || interpreter->empty()) {
    return std::nullopt;
  }
  std::optional<std::string> line = batch_command_line(*interpreter, program, words, is_lead_byte);
  if (!line) {
    return std::nullopt;
  }
  return CompilerCommand{*interpreter, std::move(*line)};
}

// The compiler shares our standard handles, so they must be inheritable.
void share_standard_handle(DWORD which, HANDLE& target) {
  target = GetStdHandle(which);
  if (target != nullptr && target != INVALID_HANDLE_VALUE) {
    SetHandleInformation(target, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
}

// Starts the command and waits for its end: its exit status, or -1.
int start_and_wait(CompilerCommand& command) {
  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  share_standard_handle(STD_INPUT_HANDLE, startup.hStdInput);
  share_standard_handle(STD_OUTPUT_HANDLE, startup.hStdOutput);
  share_standard_handle(STD_ERROR_HANDLE, startup.hStdError);
  PROCESS_INFORMATION process;
  std::memset(&process, 0, sizeof process);
  SetConsoleCtrlHandler(leave_interruption_to_compiler, TRUE);
  if (!CreateProcessA(command.application.c_str(), command.line.data(), nullptr, nullptr, TRUE, 0,
                      nullptr, nullptr, &startup, &process)) {
    SetConsoleCtrlHandler(leave_interruption_to_compiler, FALSE);
    return -1;
  }
  CloseHandle(process.hThread);
  DWORD status = 0;
  const bool waited = WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                      GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  SetConsoleCtrlHandler(leave_interruption_to_compiler, FALSE);
  if (!waited) {
    return -1;
  }
  // An exit status that does not fit the low 8 bits (a crash code such as
  // 0xC0000005, or 256) must still read as a failure.
  return status <= 255 ? static_cast<int>(status) : 255;
}

}  // namespace

int run_compiler(const std::string& output_name, const std::string& second_name,
                 const std::vector<std::string>& compiler_options) {
  const std::string program = find_compiler();
  if (program.empty()) {
    return -1;
  }
  std::optional<CompilerCommand> command =
      compiler_command(program, compiler_words(output_name, second_name, compiler_options));
  if (!command) {
    return -1;
  }
  return start_and_wait(*command);
}

}  // namespace vodiv
