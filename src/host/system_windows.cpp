// The Windows half of the host layer. Names and words are handed to the
// system as the bytes typed, in the ANSI code page, and never converted.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "host/console.h"
#include "host/system.h"

namespace vodiv {

namespace {

constexpr std::string_view kCompilerStem = "zrk";
constexpr std::string_view kExtensions[] = {".com", ".exe", ".bat"};
constexpr UINT kShiftJisCodePage = 932;
constexpr UINT kUtf8CodePage = 65001;
// What a process ended by Ctrl-C reports.
constexpr UINT kControlCExitCode = 0xC000013A;

// The first Ctrl-C or Ctrl-Break while an Interruptions object lives, as a
// signal number, else 0. The system calls the handler on a thread of its
// own, which can reach the rest of the program only through an object of
// static storage; this is the tool's one such object.
std::atomic<int> caught_signal{0};

BOOL WINAPI record_interruption(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
    return FALSE;
  }
  int none = 0;
  caught_signal.compare_exchange_strong(none, event == CTRL_C_EVENT ? SIGINT : SIGBREAK);
  return TRUE;
}

// While the compiler runs, the keys are for it alone. A handler, unlike
// ignoring the keys outright, is not handed on to the compiler.
BOOL WINAPI leave_interruption_to_compiler(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

bool interrupted() {
  return caught_signal.load() != 0;
}

// A file read as it is, with no buffer of its own in between: the text
// reader already reads in large blocks.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(HANDLE handle) : handle_(handle) {}
  ~FileSource() override { CloseHandle(handle_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  ReadResult read(char* data, size_t size) override {
    if (interrupted()) {
      return {0, true};
    }
    const DWORD asked = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD got = 0;
    if (!ReadFile(handle_, data, asked, &got, nullptr)) {
      return {0, true};
    }
    return {got, false};
  }

 private:
  HANDLE handle_;
};

// A file written in the blocks it is given; finish() closes it.
class FileSink final : public ByteSink {
 public:
  explicit FileSink(HANDLE handle) : handle_(handle) {}
  ~FileSink() override {
    if (handle_ != INVALID_HANDLE_VALUE) {
      CloseHandle(handle_);
    }
  }
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  bool write(std::string_view bytes) override {
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
      if (interrupted()) {
        return false;
      }
      const DWORD asked = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
      DWORD written = 0;
      if (!WriteFile(handle_, data, asked, &written, nullptr) || written == 0) {
        return false;
      }
      data += written;
      left -= written;
    }
    return true;
  }

  bool finish() override {
    const bool closed = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

FileIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool is_lead_byte(char byte) {
  return IsDBCSLeadByte(static_cast<BYTE>(byte)) != 0;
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

// Quotes one word so that the C runtime's argument parsing gives it back
// unchanged: backslashes count only before a quote, where they are doubled.
void append_program_word(std::string& line, std::string_view word) {
  // None of these bytes is ever the second byte of a double-byte character.
  if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    line.append(word);
    return;
  }
  line.push_back('"');
  size_t backslashes = 0;
  for (size_t i = 0; i < word.size(); ++i) {
    const char byte = word[i];
    if (byte == '\\') {
      ++backslashes;
      continue;
    }
    if (byte == '"') {
      line.append(2 * backslashes + 1, '\\');
    } else {
      line.append(backslashes, '\\');
    }
    backslashes = 0;
    line.push_back(byte);
    if (is_lead_byte(byte) && i + 1 < word.size()) {
      line.push_back(word[++i]);
    }
  }
  line.append(2 * backslashes, '\\');
  line.push_back('"');
}

bool is_plain_for_command_interpreter(char byte) {
  const unsigned char code = static_cast<unsigned char>(byte);
  if (code >= 0x80) {
    return true;
  }
  if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
      (code >= 'a' && code <= 'z')) {
    return true;
  }
  return code != '\0' && std::strchr("#$*+-./:?@\\_", code) != nullptr;
}

// Writes a '%' followed by "%cd:~,%", an empty cut of a variable that always
// exists, so the interpreter cannot pair the '%' with a later one and expand
// a variable of the user's text.
void append_percent(std::string& line) {
  line.append("%%cd:~,%");
}

// Quotes one word for a batch file run by the command interpreter. Any byte
// that the interpreter might act on puts the word in quotes, where only '"'
// and '%' still mean something: '"' is doubled and '%' is defused. Line
// breaks cannot be passed safely at all.
bool append_batch_word(std::string& line, std::string_view word) {
  bool quote = word.empty();
  for (size_t i = 0; i < word.size(); ++i) {
    const char byte = word[i];
    if (byte == '\r' || byte == '\n' || byte == '\0') {
      return false;
    }
    if (is_lead_byte(byte) && i + 1 < word.size()) {
      ++i;
      continue;
    }
    if (!is_plain_for_command_interpreter(byte) || (i + 1 == word.size() && byte == '\\')) {
      quote = true;
    }
  }
  if (quote) {
    line.push_back('"');
  }
  size_t backslashes = 0;
  for (size_t i = 0; i < word.size(); ++i) {
    const char byte = word[i];
    if (byte == '\\') {
      ++backslashes;
      line.push_back(byte);
      continue;
    }
    if (byte == '"') {
      line.append(backslashes, '\\');
      line.append("\"\"");
    } else if (byte == '%') {
      append_percent(line);
    } else {
      line.push_back(byte);
      if (is_lead_byte(byte) && i + 1 < word.size()) {
        line.push_back(word[++i]);
      }
    }
    backslashes = 0;
  }
  if (quote) {
    line.append(backslashes, '\\');
    line.push_back('"');
  }
  return true;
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

// "cmd" /e:ON /v:OFF /d /c ""batch" words": without AutoRun commands and
// delayed expansion, and with the outer quotes that /c takes off again.
std::optional<std::string> batch_command_line(const std::string& interpreter,
                                              const std::string& batch,
                                              const std::vector<std::string_view>& words) {
  if (interpreter.find('"') != std::string::npos || batch.find('"') != std::string::npos) {
    return std::nullopt;
  }
  std::string line = "\"" + interpreter + "\" /e:ON /v:OFF /d /c \"\"";
  for (char byte : batch) {
    if (byte == '%') {
      append_percent(line);
    } else {
      line.push_back(byte);
    }
  }
  line.push_back('"');
  for (std::string_view word : words) {
    line.push_back(' ');
    if (!append_batch_word(line, word)) {
      return std::nullopt;
    }
  }
  line.push_back('"');
  return line;
}

// The compiler shares our standard handles, so they must be inheritable.
void share_standard_handle(DWORD which, HANDLE& target) {
  target = GetStdHandle(which);
  if (target != nullptr && target != INVALID_HANDLE_VALUE) {
    SetHandleInformation(target, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
}

}  // namespace

bool slash_starts_paths() {
  return false;
}

Charset console_charset() {
  // Called once at the start: from here on the CRT must not turn "\n" into
  // "\r\n", so the console gets the same bytes as on other systems.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return GetConsoleOutputCP() == kUtf8CodePage ? Charset::UTF8 : Charset::SHIFT_JIS;
}

std::string shift_jis_to_utf8(std::string_view text) {
  if (text.empty()) {
    return {};
  }
  const int length = static_cast<int>(text.size());
  const int wide_length =
      MultiByteToWideChar(kShiftJisCodePage, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (wide_length <= 0) {
    return std::string(text);
  }
  std::wstring wide(static_cast<size_t>(wide_length), L'\0');
  MultiByteToWideChar(kShiftJisCodePage, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(),
                      wide_length);
  const int utf8_length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
  if (utf8_length <= 0) {
    return std::string(text);
  }
  std::string utf8(static_cast<size_t>(utf8_length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, utf8.data(), utf8_length, nullptr,
                      nullptr);
  return utf8;
}

std::string shift_jis_to_utf8_replacing(std::string_view text) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string output;
  output.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
      output += text[pos++];
      continue;
    }
    // One character at a time, so a byte that does not decode costs only itself.
    const int length = IsDBCSLeadByteEx(kShiftJisCodePage, lead) && pos + 1 < text.size() ? 2 : 1;
    wchar_t wide[2];
    const int wide_length = MultiByteToWideChar(kShiftJisCodePage, MB_ERR_INVALID_CHARS,
                                                text.data() + pos, length, wide, 2);
    char utf8[8];
    const int utf8_length =
        wide_length <= 0 ? 0
                         : WideCharToMultiByte(CP_UTF8, 0, wide, wide_length, utf8,
                                               static_cast<int>(sizeof utf8), nullptr, nullptr);
    if (utf8_length <= 0) {
      output += kReplacement;
      ++pos;
      continue;
    }
    output.append(utf8, static_cast<size_t>(utf8_length));
    pos += static_cast<size_t>(length);
  }
  return output;
}

void open_missing_standard_streams() {
  // Files here are reached through handles of their own, never through the
  // numbers of the standard streams, so a missing stream cannot be taken.
}

SourceFile open_source_file(const std::string& path) {
  const HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return {};
  }
  // A device such as CON would wait for the keyboard instead of ending, and
  // a pipe may never end.
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(handle);
    return {};
  }
  return {std::make_unique<FileSource>(handle), identity_of(info),
          (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow};
}

OutputFile create_output_file(const std::string& path, const FileIdentity& source) {
  // Not emptied on opening: what the name leads to is known only once it is
  // open, and another process may change the name at any moment.
  const HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return {};
  }
  OutputFile output;
  const DWORD type = GetFileType(handle);
  BY_HANDLE_FILE_INFORMATION info;
  if (type == FILE_TYPE_DISK) {
    if (!GetFileInformationByHandle(handle, &info)) {
      output.status = OutputStatus::NOT_OPENED;
    } else if (const FileIdentity identity = identity_of(info);
               identity.volume == source.volume && identity.index == source.index) {
      output.status = OutputStatus::SAME_FILE;
    } else if (SetEndOfFile(handle)) {
      output.status = OutputStatus::OPENED;
      output.regular_file = true;
    }
  } else if (type == FILE_TYPE_CHAR) {
    output.status = OutputStatus::OPENED;
  }
  if (output.status != OutputStatus::OPENED) {
    CloseHandle(handle);
    return output;
  }
  output.bytes = std::make_unique<FileSink>(handle);
  return output;
}

bool ConsoleSink::write(std::string_view bytes) {
  if (interrupted()) {
    return true;
  }
  std::FILE* stream = stream_ == STANDARD_OUTPUT ? stdout : stderr;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
  return std::fflush(stream) == 0 && written;
}

bool is_same_existing_file(const std::string& first, const std::string& second) {
  BY_HANDLE_FILE_INFORMATION info[2];
  const std::string* paths[2] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    const HANDLE handle = CreateFileA(paths[i]->c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      return false;
    }
    const BOOL known = GetFileInformationByHandle(handle, &info[i]);
    CloseHandle(handle);
    if (!known) {
      return false;
    }
  }
  return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
         info[0].nFileIndexHigh == info[1].nFileIndexHigh &&
         info[0].nFileIndexLow == info[1].nFileIndexLow;
}

struct Interruptions::Previous {};

Interruptions::Interruptions() {
  caught_signal.store(0);
  SetConsoleCtrlHandler(record_interruption, TRUE);
}

Interruptions::~Interruptions() {
  SetConsoleCtrlHandler(record_interruption, FALSE);
  caught_signal.store(0);
}

int Interruptions::caught() const {
  return caught_signal.load();
}

void end_by_signal(int) {
  ExitProcess(kControlCExitCode);
}

int run_compiler(const std::string& output_name, const std::string& second_name,
                 const std::vector<std::string>& compiler_options) {
  const std::string program = find_compiler();
  if (program.empty()) {
    return -1;
  }
  const std::vector<std::string_view> words =
      compiler_words(output_name, second_name, compiler_options);

  std::string application;
  std::string line;
  if (is_batch_file(program)) {
    const std::optional<std::string> interpreter = environment_value("COMSPEC");
    if (!interpreter || interpreter->empty()) {
      return -1;
    }
    const std::optional<std::string> batch_line = batch_command_line(*interpreter, program, words);
    if (!batch_line) {
      return -1;
    }
    application = *interpreter;
    line = *batch_line;
  } else {
    // The program's own path comes first, as its argument zero.
    application = program;
    line = "\"" + program + "\"";
    for (std::string_view word : words) {
      line.push_back(' ');
      append_program_word(line, word);
    }
  }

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
  if (!CreateProcessA(application.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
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

}  // namespace vodiv
