#include "host/command_line_quoting.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vodiv {
namespace {

using namespace std::string_literals;
using Words = std::vector<std::string_view>;

constexpr std::string_view kProgram = R"(C:\bin\zrk.exe)";
constexpr std::string_view kInterpreter = R"(C:\Windows\system32\cmd.exe)";
constexpr std::string_view kBatch = R"(C:\bin\zrk.bat)";

// A code page of single bytes, and code page 932, whose lead bytes take
// trail bytes that may equal '\' (0x5C), as in 0x95 0x5C.
bool no_lead_byte(char) {
  return false;
}
bool shift_jis_lead_byte(char byte) {
  const auto code = static_cast<unsigned char>(byte);
  return (code >= 0x81 && code <= 0x9F) || (code >= 0xE0 && code <= 0xFC);
}

// The C runtime's splitting of a command line into argv, as the compiler
// would see it. Argument zero ends at the first space or tab outside quotes,
// and a backslash means nothing in it. In the others 2n backslashes and a
// '"' give n backslashes and open or close quotes, 2n+1 backslashes and a
// '"' give n backslashes and the '"', other backslashes stand for
// themselves, and within quotes "" gives a '"' and stays within them. The
// byte after a lead byte is taken with it, whatever it is.
std::vector<std::string> split_command_line(std::string_view line, LeadByteTest is_lead_byte) {
  std::vector<std::string> arguments(1);
  size_t pos = 0;
  bool quoted = false;
  for (; pos < line.size() && (quoted || (line[pos] != ' ' && line[pos] != '\t')); ++pos) {
    if (line[pos] == '"') {
      quoted = !quoted;
      continue;
    }
    arguments[0].push_back(line[pos]);
    if (is_lead_byte(line[pos]) && pos + 1 < line.size()) {
      arguments[0].push_back(line[++pos]);
    }
  }
  for (;;) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) {
      ++pos;
    }
    if (pos == line.size()) {
      return arguments;
    }
    std::string& argument = arguments.emplace_back();
    quoted = false;
    while (pos < line.size()) {
      size_t backslashes = 0;
      while (pos < line.size() && line[pos] == '\\') {
        ++backslashes;
        ++pos;
      }
      if (pos < line.size() && line[pos] == '"') {
        argument.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          argument.push_back('"');
        } else if (quoted && pos + 1 < line.size() && line[pos + 1] == '"') {
          argument.push_back('"');
          ++pos;
        } else {
          quoted = !quoted;
        }
        ++pos;
        continue;
      }
      argument.append(backslashes, '\\');
      if (pos == line.size() || (!quoted && (line[pos] == ' ' || line[pos] == '\t'))) {
        break;
      }
      argument.push_back(line[pos]);
      if (is_lead_byte(line[pos]) && pos + 1 < line.size()) {
        argument.push_back(line[++pos]);
      }
      ++pos;
    }
  }
}

struct QuotingCase {
  std::string word;
  std::string quoted;  // as it stands in the command line
  LeadByteTest is_lead_byte = no_lead_byte;
};

TEST(CommandLineQuoting, ProgramWordsAreQuotedOnlyWhereTheRuntimeNeedsIt) {
  const QuotingCase cases[] = {
      {"SONG.MPI", "SONG.MPI"},
      {"-v", "-v"},
      {"", R"("")"},
      {"my song.mpi", R"("my song.mpi")"},
      {"a\tb", "\"a\tb\""},
      {"a\nb", "\"a\nb\""},
      {"a\vb", "\"a\vb\""},
      {R"(a"b)", R"("a\"b")"},
      {R"(")", R"("\"")"},
      // Backslashes stand for themselves except before a quote.
      {R"(dir\song.mpi)", R"(dir\song.mpi)"},
      {R"(dir\)", R"(dir\)"},
      {R"(a\"b)", R"("a\\\"b")"},
      {R"(a\\"b)", R"("a\\\\\"b")"},
      {R"(a\b c)", R"("a\b c")"},
      {R"(my dir\)", R"("my dir\\")"},
      {R"(my dir\\)", R"("my dir\\\\")"},
      // 0x95 0x5C is one character in code page 932: its 0x5C is no
      // backslash before the quote. In a single-byte code page it is one.
      {"\x95\x5C\"", "\"\x95\x5C\\\"\"", shift_jis_lead_byte},
      {"\x95\x5C\"", "\"\x95\\\\\\\"\"", no_lead_byte},
      {"\x95\x5C x", "\"\x95\x5C x\"", shift_jis_lead_byte},
      {"\x95\x5C x", "\"\x95\\ x\"", no_lead_byte},
      {"\x95\x5C \x95\x5C", "\"\x95\x5C \x95\x5C\"", shift_jis_lead_byte},
      {"\x95\x5C \x95\x5C", "\"\x95\\ \x95\\\\\"", no_lead_byte},
  };
  // Built by appending: GCC 12 at -O3 sees a false overlap in "\"" + std::string(...).
  std::string head = "\"";
  head += kProgram;
  head += "\" ";
  for (const QuotingCase& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(program_command_line(kProgram, {c.word}, c.is_lead_byte), head + c.quoted);
  }
}

TEST(CommandLineQuoting, ProgramCommandLineHoldsEveryWordInOrder) {
  EXPECT_EQ(program_command_line(kProgram, {}, no_lead_byte), R"("C:\bin\zrk.exe")");
  EXPECT_EQ(program_command_line(R"(C:\Program Files\zrk.exe)", {"a", "", "b c"}, no_lead_byte),
            R"("C:\Program Files\zrk.exe" a "" "b c")");
  EXPECT_EQ(split_command_line(R"("C:\Program Files\zrk.exe" a "" "b c")", no_lead_byte),
            (std::vector<std::string>{R"(C:\Program Files\zrk.exe)", "a", "", "b c"}));
}

// Every word up to five bytes long over the bytes that matter comes back
// from the runtime's splitting as it went in, alone and among others.
void expect_round_trips(const std::string& alphabet, LeadByteTest is_lead_byte) {
  std::vector<std::string> words = {""};
  for (size_t from = 0, length = 0; length < 5; ++length) {
    const size_t to = words.size();
    for (size_t i = from; i < to; ++i) {
      for (char byte : alphabet) {
        words.push_back(words[i] + byte);
      }
    }
    from = to;
  }
  size_t checked = 0;
  for (const std::string& word : words) {
    // A word that ends in half a character would take the byte after it.
    size_t i = 0;
    while (i < word.size()) {
      i += is_lead_byte(word[i]) ? 2 : 1;
    }
    if (i != word.size()) {
      continue;
    }
    const Words three = {"x", word, "\\"};
    const std::string line = program_command_line(kProgram, three, is_lead_byte);
    ASSERT_EQ(split_command_line(line, is_lead_byte),
              (std::vector<std::string>{std::string(kProgram), "x", word, "\\"}))
        << "line: " << line;
    ++checked;
  }
  EXPECT_GT(checked, 1000u);
}

TEST(CommandLineQuoting, ProgramWordsComeBackUnchanged) {
  expect_round_trips("a \t\"\\", no_lead_byte);
  expect_round_trips("a \"\\\x95", shift_jis_lead_byte);
}

TEST(CommandLineQuoting, TheSplitterReadsTheRuntimesRules) {
  // The forms that the quoting never writes, read as the runtime reads them,
  // so that the round trips above rest on the runtime's rules and not on
  // the quoting's.
  const std::pair<std::string_view, std::vector<std::string>> cases[] = {
      {R"(p a"b c"d e)", {"p", "ab cd", "e"}},
      {R"(p "a""b" c)", {"p", R"(a"b)", "c"}},
      {R"(p a\\\"b)", {"p", R"(a\"b)"}},
      {R"(p a\\b\)", {"p", R"(a\\b\)"}},
      {"p\t a \t", {"p", "a"}},
      {R"("C:\a b\p"x y)", {R"(C:\a b\px)", "y"}},
      {R"(C:\p\ "a)", {R"(C:\p\)", "a"}},
  };
  for (const auto& [line, arguments] : cases) {
    EXPECT_EQ(split_command_line(line, no_lead_byte), arguments) << line;
  }
}

struct BatchCase {
  std::string word;
  std::optional<std::string> quoted;  // nothing when the word is refused
  LeadByteTest is_lead_byte = no_lead_byte;
};

TEST(CommandLineQuoting, BatchWordsAreQuotedAgainstTheCommandInterpreter) {
  const BatchCase cases[] = {
      {"SONG.MPI", "SONG.MPI"},
      {R"(-x:C:\dir\a_b#1$2*3+4?5@6)", R"(-x:C:\dir\a_b#1$2*3+4?5@6)"},
      {"", R"("")"},
      {"a b", R"("a b")"},
      {"a\tb", "\"a\tb\""},
      {"a&b", R"("a&b")"},
      {"a|b", R"("a|b")"},
      {"a<b>c", R"("a<b>c")"},
      {"a^b", R"("a^b")"},
      {"(a)", "\"(a)\""},
      {"a,b;c=d", R"("a,b;c=d")"},
      {"a!b", R"("a!b")"},
      // '%' never pairs with another to expand a variable.
      {"50%", R"("50%%cd:~,%")"},
      {"%PATH%", R"("%%cd:~,%PATH%%cd:~,%")"},
      // '"' is doubled, and backslashes before it are doubled too.
      {R"(a"b)", R"("a""b")"},
      {R"(a\"b)", R"("a\\""b")"},
      {R"(a\\"b)", R"("a\\\\""b")"},
      // A backslash at the end would quote the closing quote.
      {R"(dir\)", R"("dir\\")"},
      {R"(my dir\\)", R"("my dir\\\\")"},
      {R"(a\b)", R"(a\b)"},
      // 0x95 0x5C is one character in code page 932 and ends in no backslash.
      {"\x95\x5C", "\x95\x5C", shift_jis_lead_byte},
      {"\x95\x5C", "\"\x95\\\\\"", no_lead_byte},
      {"\x95\x5C\"", "\"\x95\x5C\"\"\"", shift_jis_lead_byte},
      {"\x95\x5C%", "\"\x95\x5C%%cd:~,%\"", shift_jis_lead_byte},
      {"\x95\x25", "\"\x95%%cd:~,%\"", no_lead_byte},
      // Line breaks and NUL cannot be passed at all.
      {"a\nb", std::nullopt},
      {"a\rb", std::nullopt},
      {"a\0b"s, std::nullopt},
      {"a b\n", std::nullopt},
  };
  std::string head = "\"";
  head += kInterpreter;
  head += "\" /e:ON /v:OFF /d /c \"\"";
  head += kBatch;
  head += "\"";
  for (const BatchCase& c : cases) {
    SCOPED_TRACE(c.word);
    const std::optional<std::string> line =
        batch_command_line(kInterpreter, kBatch, {c.word}, c.is_lead_byte);
    if (!c.quoted) {
      EXPECT_EQ(line, std::nullopt);
    } else {
      EXPECT_EQ(line, head + " " + *c.quoted + "\"");
    }
  }
}

TEST(CommandLineQuoting, BatchCommandLineWrapsTheWholeCommandInQuotes) {
  EXPECT_EQ(batch_command_line(kInterpreter, kBatch, {}, no_lead_byte),
            R"("C:\Windows\system32\cmd.exe" /e:ON /v:OFF /d /c ""C:\bin\zrk.bat"")");
  EXPECT_EQ(batch_command_line("cmd.exe", R"(C:\100% sure\zrk.bat)", {"a", "b c"}, no_lead_byte),
            R"("cmd.exe" /e:ON /v:OFF /d /c ""C:\100%%cd:~,% sure\zrk.bat" a "b c"")");
  // One word that cannot be passed refuses the whole line.
  EXPECT_EQ(batch_command_line(kInterpreter, kBatch, {"a", "b\n", "c"}, no_lead_byte),
            std::nullopt);
  // Neither path can be quoted if it holds a quote.
  EXPECT_EQ(batch_command_line(R"(C:\a"b\cmd.exe)", kBatch, {"a"}, no_lead_byte), std::nullopt);
  EXPECT_EQ(batch_command_line(kInterpreter, R"(C:\a"b\zrk.bat)", {"a"}, no_lead_byte),
            std::nullopt);
}

}  // namespace
}  // namespace vodiv
