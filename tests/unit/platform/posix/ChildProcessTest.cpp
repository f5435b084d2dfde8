// Child-process start on POSIX, observed through the record-args program.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "../RecordedStart.h"
#include "TestFiles.h"
#include "platform/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::optional<std::string>>;

// SNS_BUILD_DIR comes from the build; the helper writes its record to the file named by
// SNS_RECORD_ARGS_TO.
const fs::path kRecordArgs = fs::path(SNS_BUILD_DIR) / "tests/helpers/record-args/record-args";

using testing_support::TempDir;

// Sets a variable for the scope, so that children inherit it.
class ScopedEnv {
 public:
  // setenv's overwrite flag replaces any earlier value, and the destructor unsets rather than
  // restoring it; name_ keeps the pointer, so callers pass string literals that outlive the
  // object.
  ScopedEnv(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
  ~ScopedEnv() { unsetenv(name_); }

 private:
  const char* name_;
};

using testing_support::readRecord;
using testing_support::waitForFile;

// A copy without execute bits, as an archive would unpack it.
fs::path unpackedCopy(const fs::path& from, const fs::path& to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  // Only read and write bits remain, so startProgram must set the execute bit itself, as the first
  // test checks.
  fs::permissions(
      to, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  return to;
}

void writeText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // Binary with trunc writes the bytes as given and drops any earlier content.
  out << text;
}

TEST(ChildProcess, ProgramReceivesEachArgumentExactly) {
  TempDir dir;
  // The name holds a space, which any unquoted pass through a shell would split.
  const fs::path program = unpackedCopy(kRecordArgs, dir.path() / "Solvara game");
  const fs::path record = dir.path() / "record.json";
  ScopedEnv to("SNS_RECORD_ARGS_TO", record.string());
  const Args& args = testing_support::kHardArguments;
  // startProgram does not wait for the child; readRecord polls up to 600 × 50 ms = 30 s for the
  // record.
  platform::startProgram(program.string(), args);

  const auto json = readRecord(record);
  std::vector<std::string> expected;
  // A nullopt argument is expected to arrive as an empty string.
  for (const auto& a : args) expected.push_back(a.value_or(""));
  EXPECT_EQ(json["args"].get<std::vector<std::string>>(), expected);
  // argv0 must be the path exactly as passed.
  EXPECT_EQ(json["argv0"], program.string());
  EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none) << "made executable";
}

TEST(ChildProcess, InheritsFolderAndEnvironmentWithQuietStreamsInItsOwnSession) {
  TempDir dir;
  const fs::path record = dir.path() / "record.json";
  ScopedEnv to("SNS_RECORD_ARGS_TO", record.string());
  ScopedEnv marker("SNS_TEST_INHERITED", "value with spaces");
  ScopedEnv recordPath("SNS_RECORD_ENV", "PATH");
  const fs::path before = fs::current_path();
  // The child inherits the folder current at the start call; the old folder is restored before any
  // assertion runs.
  fs::current_path(dir.path());
  platform::startProgram(kRecordArgs.string(), {"a"});
  fs::current_path(before);

  const auto json = readRecord(record);
  // The child reports its resolved working folder, so the expected one is compared with symlinks
  // resolved.
  EXPECT_EQ(fs::path(json["cwd"].get<std::string>()), fs::canonical(dir.path()));
  EXPECT_EQ(json["env"]["SNS_TEST_INHERITED"], "value with spaces");
  EXPECT_EQ(json["env"]["PATH"], std::string(getenv("PATH")));
  // All three standard streams of the child point at /dev/null.
  EXPECT_EQ(json["stdio"], nlohmann::json::array({"/dev/null", "/dev/null", "/dev/null"}));
  // The session id equals the pid only when the child leads its own session.
  EXPECT_EQ(json["sid"], json["pid"]) << "a session of its own";
}

TEST(ChildProcess, KeepsRunningAfterItsParentHasExited) {
  TempDir dir;
  const fs::path record = dir.path() / "record.json";
  ScopedEnv to("SNS_RECORD_ARGS_TO", record.string());
  // SNS_RECORD_SLEEP_MS keeps the child alive for 2 s, long enough for the launcher to exit first;
  // the ".done" file marks the child's end.
  ScopedEnv sleep("SNS_RECORD_SLEEP_MS", "2000");

  // The intermediate process plays the launcher: start, then exit at once.
  const pid_t launcher = fork();
  ASSERT_GE(launcher, 0);
  if (launcher == 0) {
    // Any exception in the forked launcher becomes exit status 2; _exit skips atexit handlers and
    // the flushing of stream buffers copied from the test process.
    try {
      platform::startProgram(kRecordArgs.string(), {"outlive"});
    } catch (...) {
      _exit(2);
    }
    _exit(0);
  }
  int status = 0;
  // Reaps the launcher and requires status 0, which is reached only when startProgram returned
  // without throwing.
  ASSERT_EQ(waitpid(launcher, &status, 0), launcher);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // The launcher is gone while the child still sleeps, and the child finishes.
  EXPECT_FALSE(fs::exists(record.string() + ".done")) << "the child ended before its parent; no proof";
  const auto json = readRecord(record);
  EXPECT_EQ(json["args"], nlohmann::json::array({"outlive"}));
  EXPECT_TRUE(waitForFile(record.string() + ".done"));
}

// A child that ends while the launcher still runs leaves no zombie behind.
TEST(ChildProcess, ReapsTheChildWhenItEnds) {
  TempDir dir;
  const fs::path record = dir.path() / "record.json";
  ScopedEnv to("SNS_RECORD_ARGS_TO", record.string());
  platform::startProgram(kRecordArgs.string(), {});
  // A /proc entry stays until the process is reaped, so its disappearing shows this process, the
  // launcher here, waited on the child.
  const int pid = readRecord(record)["pid"].get<int>();
  const fs::path entry = "/proc/" + std::to_string(pid);
  // Polls for up to 600 × 50 ms = 30 s.
  for (int i = 0; i < 600 && fs::exists(entry); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(fs::exists(entry)) << "still there (a zombie) after it ended";
}

// tools/sign-program's trailer must not stop a program or script from running.
TEST(ChildProcess, SignedProgramAndScriptStillRun) {
  TempDir dir;
  // SNS_FIXTURES_DIR comes from the build; "good" and "good.sh" carry the appended signature
  // trailer.
  const fs::path fixtures = fs::path(SNS_FIXTURES_DIR) / "codesign/linux";
  const fs::path record = dir.path() / "record.json";
  ScopedEnv to("SNS_RECORD_ARGS_TO", record.string());
  platform::startProgram((fixtures / "good").string(), {"signed"});
  EXPECT_EQ(readRecord(record)["args"], nlohmann::json::array({"signed"}));

  const fs::path output = dir.path() / "script-output";
  // The script receives the output path as its first argument and writes its line there.
  platform::startProgram((fixtures / "good.sh").string(), {output.string()});
  ASSERT_TRUE(waitForFile(output));
  std::ifstream in(output);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "signed script ran");
}

TEST(ChildProcess, FailedStartThrows) {
  TempDir dir;
  fs::create_directory(dir.path() / "folder");
  // data.bin starts with control bytes and has no program format; "empty" has zero bytes.
  writeText(dir.path() / "data.bin", "\x01\x02\x03 no program format");
  writeText(dir.path() / "empty", "");
  // Through the interpreter the shell starts fine; one that cannot exec a
  // file runs it as a script, as cmd reports a bad one in its own window.
  struct {
    const char* name;
    bool interpreterThrows;
  } cases[] = {
      {"missing", true}, {"missing/below", true}, {"folder", true}, {"data.bin", false}, {"empty", false}};
  for (const auto& c : cases) {
    const std::string path = (dir.path() / c.name).string();
    try {
      // startProgram must throw for every case, including data.bin and empty.
      platform::startProgram(path, {"x"});
      ADD_FAILURE() << "started " << path;
    } catch (const platform::ProcessStartError& e) {
      // The message is the same whatever the cause.
      EXPECT_STREQ(e.what(), "Could not start process");
    }
    // The interpreter throws only for a missing path, a path below a missing one, and a folder;
    // for data.bin and empty the shell starts and reports the failure itself.
    if (c.interpreterThrows) {
      EXPECT_THROW(platform::startThroughInterpreter(path), platform::ProcessStartError) << path;
    }
  }
}

TEST(ChildProcess, InterpreterRunsAScriptWithSpacesInItsPath) {
  TempDir dir;
  // The folder name holds shell metacharacters and the script name a single quote and double
  // quotes, so any unescaped pass to a shell would expand or split them.
  const fs::path folder = dir.path() / "patch folder $HOME `id`";
  fs::create_directory(folder);
  const fs::path script = folder / "it's \"the\" patcher.sh";
  const fs::path marker = dir.path() / "marker";
  // The script writes marker.tmp, then renames it, so the marker appears only with its full
  // content.
  writeText(script, "#!/bin/sh\necho \"$0 ran with $# arguments\" >'" + marker.string() + ".tmp'\nmv '" +
                        marker.string() + ".tmp' '" + marker.string() + "'\n");
  // With no execute bit, the script can run only through the interpreter.
  fs::permissions(script, fs::perms::owner_read | fs::perms::owner_write);

  platform::startThroughInterpreter(script.string());
  ASSERT_TRUE(waitForFile(marker));
  std::ifstream in(marker);
  std::string line;
  std::getline(in, line);
  // $0 shows the script's path unchanged, and $# shows that no arguments were added.
  EXPECT_EQ(line, script.string() + " ran with 0 arguments");
}

TEST(ChildProcess, InterpreterRunsABinaryWithSpacesInItsPath) {
  TempDir dir;
  const fs::path folder = dir.path() / "patch folder";
  fs::create_directory(folder);
  // The copy has no execute bit.
  const fs::path patcher = unpackedCopy(kRecordArgs, folder / "patcher program");
  const fs::path record = dir.path() / "record.json";
  ScopedEnv to("SNS_RECORD_ARGS_TO", record.string());

  platform::startThroughInterpreter(patcher.string());
  const auto json = readRecord(record);
  EXPECT_EQ(json["argv0"], patcher.string());
  // An empty array: startThroughInterpreter passes no arguments.
  EXPECT_EQ(json["args"], nlohmann::json::array());
  EXPECT_EQ(json["stdio"], nlohmann::json::array({"/dev/null", "/dev/null", "/dev/null"}));
}

}  // namespace

