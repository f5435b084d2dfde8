// Command lines for CreateProcessW, checked by parsing them back with the
// Microsoft C runtime's argument rules.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ChildProcess.h"

namespace {

using Args = std::vector<std::optional<std::string>>;

// The MSVC runtime's parser (2008 and later; CommandLineToArgvW agrees on
// everything below). It works on UTF-8 bytes here: every character with a
// meaning is ASCII. The program name runs to the closing quote, unescaped.
// After it, outside quotes a space or tab ends an argument; 2n backslashes
// before a quote give n and the quote toggles quoting; 2n+1 give n and a
// literal quote; backslashes before anything else stay as they are; "" inside
// quotes is a literal quote.
std::vector<std::string> parseCommandLine(const std::string& line) {
  std::vector<std::string> argv;
  const size_t n = line.size();
  size_t i = 0;
  std::string program;
  if (i < n && line[i] == '"') {
    for (++i; i < n && line[i] != '"'; ++i) program += line[i];
    if (i < n) ++i;
  } else {
    for (; i < n && line[i] != ' ' && line[i] != '\t'; ++i) program += line[i];
  }
  argv.push_back(program);
  for (;;) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n) {
      const char c = line[i];
      if (!quoted && (c == ' ' || c == '\t')) break;
      if (c == '\\') {
        size_t run = 0;
        for (; i < n && line[i] == '\\'; ++i) ++run;
        if (i < n && line[i] == '"') {
          arg.append(run / 2, '\\');
          if (run % 2) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(run, '\\');
        }
      } else if (c == '"') {
        if (quoted && i + 1 < n && line[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += c;
        ++i;
      }
    }
    argv.push_back(arg);
  }
  return argv;
}

struct RoundTrip {
  const char* name;
  std::string program;
  Args args;
};

// Test names and failure messages show the case by its name.
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

class WindowsCommandLineRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(WindowsCommandLineRoundTrip, ParsesBackToTheArguments) {
  const RoundTrip& c = GetParam();
  std::vector<std::string> expected{c.program};
  for (const auto& a : c.args) expected.push_back(a.value_or(""));
  const std::string line = platform::windowsCommandLine(c.program, c.args);
  EXPECT_EQ(parseCommandLine(line), expected) << line;
}

const std::string kGame = R"(C:\Users\Ann (Work)\AppData\Roaming\Orlune\SNS-Desktop\data\Solvara.exe)";

INSTANTIATE_TEST_SUITE_P(
    Table, WindowsCommandLineRoundTrip,
    testing::Values(
        RoundTrip{"NoArguments", kGame, {}},
        RoundTrip{"LauncherValues", kGame, {"token-123", "en", "US", "steam"}},
        RoundTrip{"OnlyTheToken", kGame, {"token", std::nullopt, std::nullopt, std::nullopt}},
        RoundTrip{"EmptyValues", kGame, {"", "", "x", ""}},
        RoundTrip{"Spaces", kGame, {"two words", " leading", "trailing ", "   "}},
        RoundTrip{"Tabs", kGame, {"a\tb", "\t"}},
        RoundTrip{"Quotes", kGame, {"say \"hi\"", "\"", "\"\"", "\"start", "end\""}},
        RoundTrip{"TrailingBackslashes", kGame, {"C:\\dir\\", "C:\\dir\\\\", "\\", "\\\\\\"}},
        RoundTrip{"BackslashRunsBeforeQuotes", kGame, {"a\\\"b", "a\\\\\"b", "a\\\\\\\"b", "\\\"", "\\\\\""}},
        RoundTrip{"BackslashesElsewhere", kGame, {R"(C:\Program Files\x)", R"(\\server\share\f)", "a\\b c"}},
        RoundTrip{"Unicode", kGame, {"Grüße", "日本語 テキスト", "emoji 🎮\\"}},
        RoundTrip{"ShellCharacters", kGame, {"a&b|c", "%PATH%", "^<>()", "!x!"}},
        RoundTrip{"PlainProgramPath", "C:\\Solvara.exe", {"x"}}),
    [](const testing::TestParamInfo<RoundTrip>& info) { return info.param.name; });

TEST(WindowsCommandLine, EscapesBackslashRunsOnlyBeforeQuotesAndAtTheEnd) {
  struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"a\\b", "a\\b"},
      {"a\"b", "a\\\"b"},
      {"a\\\"b", "a\\\\\\\"b"},
      {"a\\\\\"b", "a\\\\\\\\\\\"b"},
      {"end\\", "end\\\\"},
      {"end\\\\", "end\\\\\\\\"},
      {"a b\tc", "a b\tc"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::escapeWindowsArgument(c.in), c.out) << c.in;
}

TEST(WindowsCommandLine, QuotesTheProgramAndEveryArgument) {
  EXPECT_EQ(platform::windowsCommandLine("C:\\g.exe", {"a", std::nullopt, "", "b c"}),
            "\"C:\\g.exe\" \"a\" \"\" \"\" \"b c\"");
  EXPECT_EQ(platform::windowsCommandLine("C:\\g.exe", {}), "\"C:\\g.exe\"");
}

// The interpreter's line holds no text of the patcher's folder, only the
// program's bare name, which the interpreter runs from its current folder.
TEST(WindowsCommandLine, InterpreterLineHoldsOnlyTheProgramsName) {
  EXPECT_EQ(platform::windowsInterpreterCommandLine(std::nullopt, "patcher.exe"),
            R"("cmd.exe" /D /V:OFF /S /C "".\patcher.exe"")");
  EXPECT_EQ(platform::windowsInterpreterCommandLine(std::string(R"(C:\Windows\system32\cmd.exe)"), "patcher.exe"),
            R"("C:\Windows\system32\cmd.exe" /D /V:OFF /S /C "".\patcher.exe"")");
  // What cmd /S /C runs: the text after /C with exactly the outer quotes
  // removed, the name still quoted.
  const std::string line = platform::windowsInterpreterCommandLine(std::nullopt, "patcher.exe");
  const std::string afterC = line.substr(line.find(" /C ") + 4);
  EXPECT_EQ(afterC.substr(1, afterC.size() - 2), "\".\\patcher.exe\"");
}

// A folder on a network share is no current folder for cmd: the path goes in
// through a variable, expanded once inside the quotes.
TEST(WindowsCommandLine, NetworkPathsGoThroughAVariable) {
  struct Case {
    const char* path;
    bool network;
  };
  const Case cases[] = {
      {R"(\\server\share\Orlune\patch\patcher.exe)", true},
      {"//server/share/patcher.exe", true},
      {R"(\\?\UNC\server\share\patcher.exe)", true},
      {R"(\\?\unc\server\share\patcher.exe)", true},
      {R"(\\?\C:\Users\p\patcher.exe)", false},
      {R"(\\.\C:\patcher.exe)", false},
      {R"(C:\Users\p\AppData\Roaming\Orlune\SNS-Desktop\patch\patcher.exe)", false},
      {R"(\patch\patcher.exe)", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::isNetworkPath(c.path), c.network) << c.path;
  EXPECT_EQ(platform::windowsInterpreterCommandLineThroughVariable(std::nullopt, "SNS_PATCHER_PATH"),
            R"("cmd.exe" /D /V:OFF /S /C ""%SNS_PATCHER_PATH%"")");
}

}  // namespace
