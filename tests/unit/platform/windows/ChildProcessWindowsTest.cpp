// Child-process start on Windows, observed through the record-args program.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "../RecordedStart.h"
#include "TestFiles.h"
#include "platform/ChildProcess.h"
#include "platform/windows/Utf16.h"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::optional<std::string>>;
using platform::windows::toUtf8;

const fs::path kRecordArgs = fs::path(SNS_BUILD_DIR) / "tests/helpers/record-args/record-args.exe";

using testing_support::TempDir;

std::wstring wide(const std::string& utf8) { return platform::windows::toUtf16(utf8).value(); }
std::string text(const fs::path& p) { return toUtf8(p.wstring()); }
fs::path pathOf(const std::string& utf8) { return fs::path(wide(utf8)); }

// Sets (or with no value removes) a variable for the scope, so that children
// inherit it.
class ScopedEnv {
 public:
  ScopedEnv(const wchar_t* name, const std::optional<std::string>& value) : name_(name) {
    wchar_t buffer[32768];
    const DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
    if (n > 0 && n < 32768) old_ = std::wstring(buffer, n);
    SetEnvironmentVariableW(name, value ? wide(*value).c_str() : nullptr);
  }
  ~ScopedEnv() { SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }

 private:
  const wchar_t* name_;
  std::optional<std::wstring> old_;
};

using testing_support::readRecord;
using testing_support::waitForFile;

fs::path copyOfRecorder(const fs::path& to) {
  fs::create_directories(to.parent_path());
  fs::copy_file(kRecordArgs, to, fs::copy_options::overwrite_existing);
  return to;
}

TEST(ChildProcessWindows, ProgramReceivesEachArgumentExactly) {
  TempDir dir;
  const fs::path program = copyOfRecorder(dir.path() / L"Solvara game \u65e5\u672c" / "Solvara.exe");
  const fs::path record = dir.path() / "record.json";
  ScopedEnv to(L"SNS_RECORD_ARGS_TO", text(record));
  const Args& args = testing_support::kHardArguments;
  platform::startProgram(text(program), args);

  const auto json = readRecord(record);
  std::vector<std::string> expected;
  for (const auto& a : args) expected.push_back(a.value_or(""));
  EXPECT_EQ(json["args"].get<std::vector<std::string>>(), expected);
  EXPECT_EQ(json["argv0"], text(program));
  EXPECT_EQ(json["commandLine"], platform::windowsCommandLine(text(program), args));
}

TEST(ChildProcessWindows, InheritsFolderAndEnvironmentWithPipesAndNoConsoleWindow) {
  TempDir dir;
  const fs::path folder = dir.path() / L"current \u00e9";
  fs::create_directories(folder);
  const fs::path record = dir.path() / "record.json";
  ScopedEnv to(L"SNS_RECORD_ARGS_TO", text(record));
  ScopedEnv marker(L"SNS_TEST_INHERITED", "value with spaces \xc3\xa9");
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  platform::startProgram(text(kRecordArgs), {"a"});
  fs::current_path(before);

  const auto json = readRecord(record);
  EXPECT_TRUE(fs::equivalent(pathOf(json["cwd"].get<std::string>()), folder)) << json["cwd"];
  EXPECT_EQ(json["env"]["SNS_TEST_INHERITED"], "value with spaces \xc3\xa9");
  EXPECT_EQ(json["stdio"], nlohmann::json::array({"pipe", "pipe", "pipe"}));
  EXPECT_EQ(json["consoleWindow"], false);
}

// The child may write to its streams while the launcher still runs, and
// after it has gone, without being stopped by either.
TEST(ChildProcessWindows, KeepsRunningWhileItsStreamsAreNotRead) {
  TempDir dir;
  const fs::path record = dir.path() / "record.json";
  ScopedEnv to(L"SNS_RECORD_ARGS_TO", text(record));
  ScopedEnv sleep(L"SNS_RECORD_SLEEP_MS", "500");
  platform::startProgram(text(kRecordArgs), {"outlive"});
  EXPECT_EQ(readRecord(record)["args"], nlohmann::json::array({"outlive"}));
  EXPECT_TRUE(waitForFile(record.wstring() + L".done"));
}

TEST(ChildProcessWindows, FailedStartThrows) {
  TempDir dir;
  fs::create_directory(dir.path() / "folder");
  testing_support::writeFile(dir.path() / "data.exe", std::string("\x01\x02\x03 no program format", 24));
  testing_support::writeFile(dir.path() / "empty.exe", "");
  for (const char* name : {"missing.exe", "missing\\below.exe", "folder", "data.exe", "empty.exe"}) {
    const std::string path = text(dir.path() / name);
    try {
      platform::startProgram(path, {"x"});
      ADD_FAILURE() << "started " << path;
    } catch (const platform::ProcessStartError& e) {
      EXPECT_STREQ(e.what(), "Could not start process");
    }
  }
  // The interpreter itself starts whatever the path; only a missing one fails.
  ScopedEnv comspec(L"COMSPEC", text(dir.path() / "no-cmd.exe"));
  EXPECT_THROW(platform::startThroughInterpreter(text(kRecordArgs)), platform::ProcessStartError);
}

// The interpreter with delayed expansion on, as a registry setting may have
// it for the user (Wine reads it too): a "!x!" in a path would be expanded.
void turnOnDelayedExpansion() {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Command Processor", 0, nullptr, 0,
                            KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD on = 1;
  RegSetValueExW(key, L"DelayedExpansion", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof(on));
  RegCloseKey(key);
}

struct InterpreterCase {
  const char* name;
  const wchar_t* folder;  // of the storage folder, which holds patch\patcher.exe
  std::optional<std::string> comspec;  // empty: the system folder's cmd.exe; null: COMSPEC unset
};

// Test names and failure messages show the case by its name.
void PrintTo(const InterpreterCase& c, std::ostream* os) { *os << c.name; }

// The patcher through the interpreter: a profile folder (a Windows user
// name) may hold spaces and what the interpreter would read as its own:
// variables, delayed variables, command separators, escapes.
class InterpreterStart : public testing::TestWithParam<InterpreterCase> {};

TEST_P(InterpreterStart, RunsThePatcherWithNoArgumentsWhateverItsPath) {
  const InterpreterCase& c = GetParam();
  turnOnDelayedExpansion();
  TempDir dir;
  const fs::path patcher = copyOfRecorder(dir.path() / c.folder / "patch" / "patcher.exe");
  const fs::path record = dir.path() / "record.json";
  ScopedEnv to(L"SNS_RECORD_ARGS_TO", text(record));
  // What an expansion would turn the folder names into, were it made.
  ScopedEnv x(L"x", "expanded");
  std::optional<std::string> comspec = c.comspec;
  if (comspec && comspec->empty()) {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    comspec = text(fs::path(system) / "cmd.exe");
  }
  ScopedEnv interpreter(L"COMSPEC", comspec);

  platform::startThroughInterpreter(text(patcher));
  const auto json = readRecord(record);
  // The interpreter ran it by its name in the folder it was started in.
  const fs::path cwd = pathOf(json["cwd"].get<std::string>());
  EXPECT_TRUE(fs::equivalent(cwd, patcher.parent_path())) << json["cwd"];
  EXPECT_TRUE(fs::equivalent(cwd / pathOf(json["argv0"].get<std::string>()), patcher)) << json["argv0"];
  EXPECT_EQ(json["args"], nlohmann::json::array());
  EXPECT_EQ(json["consoleWindow"], false);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InterpreterStart,
    testing::Values(InterpreterCase{"FromComspec", L"Ann (Work) & Co ^ 100%", std::string()},
                    InterpreterCase{"ComspecUnset", L"Ann (Work) & Co ^ 100%", std::nullopt},
                    InterpreterCase{"Variable", L"%OS%", std::string()},
                    InterpreterCase{"UnsetVariable", L"%nosuchvar%", std::string()},
                    InterpreterCase{"DelayedVariable", L"!x!", std::string()},
                    InterpreterCase{"Separator", L"a & echo b", std::string()},
                    InterpreterCase{"Escapes", L"a ^& ^^ b", std::string()},
                    InterpreterCase{"Spaces", L" two  spaces inside", std::string()},
                    InterpreterCase{"NonAscii", L"J\u00f6rg \u65e5\u672c %x% !x!", std::string()}),
    [](const testing::TestParamInfo<InterpreterCase>& info) { return info.param.name; });

}  // namespace

