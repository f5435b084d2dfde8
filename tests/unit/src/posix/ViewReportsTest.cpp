// What the update engine tells its views, and how it ends the run after a
// start, through the real engine against tools/update-server. Views that
// record every call stand in for the game-update and self-update views.
// Each scenario runs in a child process of its own: the engine keeps its
// state and timers in statics and ends the process as the launcher does.


#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "UiTestSupport.h"
#include "UpdateServerProcess.h"
#include "core/Config.h"
#include "native/Loop.h"
#include "openfl/Lib.h"
#include "openfl/events/Event.h"
#include "platform/Process.h"
#include "runtime/Dynamic.h"
#include "runtime/Thrown.h"
#include "ui/PatcherUI.h"
#include "ui/UpdaterUI.h"
#include "update/Patcher.h"
#include "update/Updater.h"

namespace {

namespace fs = std::filesystem;
using kit::native::Loop;
using testing_support::TempDir;

const fs::path kCodesign = fs::path(SNS_FIXTURES_DIR) / "codesign";
const std::string kDownloading = "Downloading Installation Data... @ ";
const std::string kInstalling = "Installing Game - Please Wait...";

struct Report {
  std::string text;
  double percent = 0;
  bool complete = false;
};

std::string describe(const Report& r) {
  if (r.complete) return "completeUpdate()";
  char percent[32];
  std::snprintf(percent, sizeof percent, "%.15g", r.percent);
  return "updateProgress(\"" + r.text + "\", " + percent + ")";
}

class RecordingUpdaterUI : public ui::UpdaterUI {
public:
  SNS_KIT_NEW(RecordingUpdaterUI)
  std::vector<Report> reports;
  void updateProgress(const std::string& text, double percent) override {
    reports.push_back({text, percent, false});
    UpdaterUI::updateProgress(text, percent);
  }
  void completeUpdate() override {
    reports.push_back({"", 100, true});
    UpdaterUI::completeUpdate();
  }
  bool completed() const { return !reports.empty() && reports.back().complete; }
};

class RecordingPatcherUI : public ui::PatcherUI {
public:
  SNS_KIT_NEW(RecordingPatcherUI)
  std::vector<double> values;
  void setProgress(double value) override {
    values.push_back(value);
    PatcherUI::setProgress(value);
  }
};

// What went wrong in a child, on its standard error; the child's exit code
// is their number.
class Faults {
public:
  void check(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "FAULT: %s\n", what.c_str());
    ++count_;
  }
  int count() const { return count_; }

private:
  int count_ = 0;
};

// The exit the engine asks for, thrown out of the loop by the exit hook.
struct Exited {};

// What the start-up leaves for the engine: the main window, an empty
// storage folder, and the process exit turned into a recorded throw.
class Launcher {
public:
  Launcher() {
    ::setenv("XDG_DATA_HOME", home_.path().c_str(), 1);
    testing_support::rootWindow(1412, 835);
    platform::setExitHook([this](int code) {
      exitCode = code;
      throw Exited{};
    });
  }
  ~Launcher() { platform::setExitHook(nullptr); }

  fs::path storage() const { return home_.path() / "Orlune" / "SNS-Desktop"; }
  // Turns the loop until `done` holds or the engine ends the process.
  bool runUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
    try {
      return Loop::main().runUntil(done, timeoutMs);
    } catch (const Exited&) {
      return done();
    }
  }

  std::optional<int> exitCode;

private:
  TempDir home_;
};

bool shell(const fs::path& dir, const std::string& command) {
  const std::string full = "cd '" + dir.string() + "' && " + command;
  if (std::system(full.c_str()) == 0) return true;
  std::fprintf(stderr, "FAULT: command failed: %s\n", full.c_str());
  return false;
}

// Runs a scenario in a child process; it passes when the child finds no fault.
void expectScenario(const std::function<int()>& scenario) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(scenario()), ::testing::ExitedWithCode(0), "");
}

void dump(const std::vector<Report>& reports) {
  for (auto& r : reports) std::fprintf(stderr, "  %s\n", describe(r).c_str());
}

// ---- Full install ----

// A manifest of version 1.0.0 with the game archive and the single files on
// `server`, listing `paths` (each its own hash).
runtime::Dynamic installManifest(const testing_support::UpdateServerProcess& server,
                                 std::initializer_list<const char*> paths) {
  auto files = std::make_shared<runtime::Array>();
  for (const char* path : paths)
    files->push_back(runtime::Dynamic(runtime::makeObject({{"path", path}, {"hash", path}})));
  return runtime::Dynamic(runtime::makeObject({{"clientVersion", "1.0.0"},
                                               {"compressedDataPath", server.url("/game.zip")},
                                               {"dataPath", server.url("/data")},
                                               {"patchFiles", runtime::Dynamic(files)}}));
}

// The archive holds every listed file, so the install's second pass finds
// nothing missing and completes at once.
int fullInstallReports(const std::string& faults, bool lengthKnown) {
  Faults f;
  {
    Launcher launcher;
    TempDir www, work;
    fs::create_directories(www.path() / "game");
    testing_support::writeFile(www.path() / "game" / "Solvara.exe", "not started in this test");
    // Incompressible, so the rate-limited download sends it in several parts.
    testing_support::python(www.path(), "import os\nopen('game/a.bin', 'wb').write(os.urandom(40000))\n");
    if (!shell(www.path() / "game", "zip -q -X ../game.zip Solvara.exe a.bin")) return 1;
    testing_support::UpdateServerProcess server(www.path().string(), work.path().string(), faults);
    core::Config::manifestData = installManifest(server, {"\\Solvara.exe", "\\a.bin"});

    auto view = RecordingUpdaterUI::__new(openfl::Lib::current);
    f.check(launcher.runUntil([&] { return view->completed(); }), "the install did not complete");
    const auto& r = view->reports;
    f.check(!r.empty() && describe(r[0]) == describe({kDownloading + "0B/s", 0, false}),
            "the download does not start at 0 with 0B/s");
    size_t i = 1;
    double last = 0;
    for (; i < r.size() && !r[i].complete && r[i].text.rfind(kDownloading, 0) == 0; ++i) {
      const double p = r[i].percent;
      f.check(p >= last && p <= 100, describe(r[i]) + ": the percent goes back or beyond 100");
      f.check(std::fabs(p * 10 - std::round(p * 10)) < 1e-6, describe(r[i]) + ": more than one decimal");
      if (!lengthKnown) f.check(p == 0, describe(r[i]) + ": a percent without a known length");
      last = p;
    }
    f.check(i >= 2, "no report of the download's progress");
    if (lengthKnown) f.check(last == 100, "the download's last report is not 100");
    f.check(i + 2 == r.size() && describe(r[i]) == describe({kInstalling, last, false}) && r[i + 1].complete,
            "after the download: expected the installing text at the last percent, then the completion");
    if (f.count()) dump(r);
  }
  return f.count();
}

TEST(ViewReports, FullInstallWithTheArchivesLength) {
  expectScenario([] { return fullInstallReports(R"({"/game.zip": {"rate": 200000}})", true); });
}

TEST(ViewReports, FullInstallWhenTheServerSendsNoLength) {
  expectScenario([] { return fullInstallReports(R"({"/game.zip": {"rate": 200000, "no_length": true}})", false); });
}

// The archive lacks two listed files: one the older install left on disk,
// which stays, and one that the second pass fetches after the install.
int fullInstallThenRepairReports() {
  Faults f;
  {
    Launcher launcher;
    TempDir www, work;
    testing_support::writeFile(www.path() / "game" / "Solvara.exe", "not started in this test");
    testing_support::writeFile(www.path() / "game" / "a.bin", std::string(3000, 'a'));
    testing_support::writeFile(www.path() / "data" / "b.bin", std::string(3000, 'b'));
    testing_support::writeFile(launcher.storage() / "data" / "old.bin", "from the older install");
    if (!shell(www.path() / "game", "zip -q -X ../game.zip Solvara.exe a.bin")) return 1;
    testing_support::UpdateServerProcess server(www.path().string(), work.path().string(),
                                                R"({"/data/b.bin": {"rate": 1000}})");
    core::Config::manifestData =
        installManifest(server, {"\\Solvara.exe", "\\a.bin", "\\old.bin", "\\b.bin", "\\page.php"});

    auto view = RecordingUpdaterUI::__new(openfl::Lib::current);
    f.check(launcher.runUntil([&] { return view->completed(); }), "the install did not complete");
    const auto& r = view->reports;
    std::size_t i = 0;
    while (i < r.size() && r[i].text.rfind(kDownloading, 0) == 0) ++i;
    f.check(i >= 1 && i < r.size() && r[i].text == kInstalling, "no download, then the installing text");
    ++i;
    const std::string fetching = "Updating Files... 1/1... @ ";
    f.check(i < r.size() && describe(r[i]) == describe({fetching + "0B/s", 0, false}),
            "the repair does not start with its one file at 0");
    std::size_t progress = 0;
    for (++i; i < r.size() && !r[i].complete && r[i].text.rfind(fetching, 0) == 0; ++i, ++progress)
      f.check(r[i].percent == 0, describe(r[i]) + ": the percent of a job of one file moved");
    f.check(progress >= 1, "no progress report of the repair");
    f.check(i + 1 == r.size() && r[i].complete, "the repair does not end with exactly one completion");
    auto data = launcher.storage() / "data";
    f.check(testing_support::readText(data / "b.bin") == std::string(3000, 'b'), "b.bin was not fetched");
    f.check(testing_support::readText(data / "old.bin") == "from the older install", "old.bin was touched");
    f.check(!fs::exists(data / "page.php"), "page.php was written");
    if (f.count()) dump(r);
  }
  return f.count();
}

TEST(ViewReports, FullInstallThenTheRepairOfWhatTheArchiveLacks) { expectScenario(fullInstallThenRepairReports); }

// ---- Per-file job ----

// The local copy of version 1.0.0 listing `paths` (manifest paths), and a
// fetched manifest of 1.0.1 in which every file's content changed since.
void everyFileChanged(const std::vector<std::string>& paths, const std::string& dataPath) {
  auto manifest = [&](const char* version, const std::string& hashPrefix) {
    auto files = std::make_shared<runtime::Array>();
    for (auto& path : paths)
      files->push_back(runtime::Dynamic(runtime::makeObject({{"path", path}, {"hash", hashPrefix + path}})));
    return runtime::Dynamic(runtime::makeObject(
        {{"clientVersion", version}, {"dataPath", dataPath}, {"patchFiles", runtime::Dynamic(files)}}));
  };
  core::Config::manifestData = manifest("1.0.0", "old-");
  update::Updater::_updateManifest();
  core::Config::manifestData = manifest("1.0.1", "new-");
}

int perFileJobReports() {
  Faults f;
  {
    Launcher launcher;
    TempDir www, work;
    const std::vector<std::string> names = {"one.txt", "two.txt", "sub dir/three.txt", "four.txt"};
    for (auto& n : names) testing_support::writeFile(www.path() / "data" / n, std::string(1000, n[0]));
    testing_support::UpdateServerProcess server(www.path().string(), work.path().string(),
                                                R"({"/data/two.txt": {"rate": 2000}})");
    std::vector<std::string> paths;
    for (auto& n : names) {
      std::string path = "\\" + n;
      for (char& c : path)
        if (c == '/') c = '\\';
      paths.push_back(path);
    }
    everyFileChanged(paths, server.url("/data"));

    auto view = RecordingUpdaterUI::__new(openfl::Lib::current);
    f.check(launcher.runUntil([&] { return view->completed(); }), "the job did not complete");
    const auto& r = view->reports;
    const double percents[] = {0, 33.3, 66.6, 100};
    size_t i = 0;
    for (int k = 0; k < 4; ++k) {
      const std::string prefix = "Updating Files... " + std::to_string(k + 1) + "/4... @ ";
      const std::string file = "file " + std::to_string(k + 1) + ": ";
      f.check(i < r.size() && !r[i].complete && r[i].text.rfind(prefix, 0) == 0 && r[i].percent == percents[k],
              file + "no request report with its percent");
      if (k == 0) f.check(i < r.size() && r[i].text == prefix + "0B/s", file + "the speed does not start at 0B/s");
      ++i;
      size_t progress = 0;
      for (; i < r.size() && !r[i].complete && r[i].text.rfind(prefix, 0) == 0; ++i, ++progress)
        f.check(r[i].percent == percents[k], file + describe(r[i]) + ": the percent moved during the transfer");
      f.check(progress >= 1, file + "no progress report");
    }
    f.check(i + 1 == r.size() && r[i].complete, "the job does not end with exactly one completion");
    for (auto& n : names) f.check(fs::exists(launcher.storage() / "data" / n), n + " was not written");
    if (f.count()) dump(r);
  }
  return f.count();
}

TEST(ViewReports, PerFileJobOfFourFiles) { expectScenario(perFileJobReports); }

// A job longer than the requests kept in flight ahead of it, with a file
// too large to be fetched ahead, a failed ".php" file, a ".php" path that
// may not be written, and a failed file that ends the run. Each file until the failure reports as if it alone were
// in flight: its request, then its progress (none for a failure), in order;
// then the run ends with the box, and no file after the failed one is
// written, though their requests went out before.
int longJobEndingInAFailure() {
  Faults f;
  {
    Launcher launcher;
    TempDir www, work;
    const int count = 30, failing = 17;
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) paths.push_back("\\f" + std::to_string(i) + ".txt");
    paths[4] = "\\web\\page.php";          // not on the server: skipped
    paths[9] = "\\..\\outside.php";        // never requested: skipped
    for (int i = 0; i < count; ++i)
      if (i != 4 && i != 9) testing_support::writeFile(www.path() / ("data/f" + std::to_string(i) + ".txt"), "x");
    // Too large to be fetched ahead: when its length comes before its step,
    // it is fetched again then.
    const std::string big(3 << 20, 'b');
    testing_support::writeFile(www.path() / "data/f2.txt", big);
    const std::string failingPath = "/data/f" + std::to_string(failing) + ".txt";
    testing_support::UpdateServerProcess server(www.path().string(), work.path().string(),
                                                "{\"" + failingPath + "\": {\"status\": 500}}");
    everyFileChanged(paths, server.url("/data"));

    auto view = RecordingUpdaterUI::__new(openfl::Lib::current);
    launcher.runUntil([&] { return launcher.exitCode.has_value(); });
    f.check(launcher.exitCode == 0, "the failed file did not end the run with 0");
    const auto& r = view->reports;
    size_t i = 0;
    for (int k = 0; k <= failing; ++k) {
      const std::string prefix = "Updating Files... " + std::to_string(k + 1) + "/" + std::to_string(count) + "... @ ";
      const double percent = std::trunc(static_cast<double>(k) / (count - 1) * 100 * 10) / 10;
      const std::string file = "file " + std::to_string(k + 1) + ": ";
      f.check(i < r.size() && !r[i].complete && r[i].text.rfind(prefix, 0) == 0 && r[i].percent == percent,
              file + "no request report with its percent");
      ++i;
      size_t progress = 0;
      for (; i < r.size() && !r[i].complete && r[i].text.rfind(prefix, 0) == 0; ++i) ++progress;
      const bool fails = k == 4 || k == 9 || k == failing;
      if (fails)
        f.check(progress == 0, file + "progress reported for a failed file");
      else
        f.check(progress >= 1, file + "no progress report");
    }
    f.check(i == r.size(), "reports after the failed file");
    const fs::path data = launcher.storage() / "data";
    for (int k = 0; k < count; ++k) {
      if (k == 4 || k == 9) continue;
      const bool written = fs::exists(data / ("f" + std::to_string(k) + ".txt"));
      f.check(written == (k < failing), "f" + std::to_string(k) + ".txt " + (written ? "written" : "not written"));
    }
    f.check(!fs::exists(data / "web") && !fs::exists(launcher.storage() / "outside.php"), "a skipped file was written");
    f.check(testing_support::readText(data / "f2.txt") == big, "the large file was not written whole");
    if (f.count()) dump(r);
  }
  return f.count();
}

TEST(ViewReports, LongJobEndingInAFailure) { expectScenario(longJobEndingInAFailure); }

// ---- Self-update view ----

// The patcher in the archive is unsigned, so the hand-over ends at the
// signature check with its box and exit 0, after the whole download.
int patcherBarReports(const std::string& faults, bool lengthKnown) {
  Faults f;
  {
    Launcher launcher;
    TempDir www, work;
    testing_support::python(www.path(), "import os\nopen('patcher.exe', 'wb').write(os.urandom(40000))\n");
    if (!shell(www.path(), "zip -q -X patcher.zip patcher.exe")) return 1;
    testing_support::UpdateServerProcess server(www.path().string(), work.path().string(), faults);
    core::Config::manifestData = runtime::Dynamic(runtime::makeObject({{"patcherURL", server.url("/patcher.zip")}}));

    // The hand-over's two steps, with the recording view in place of the
    // one the first step built.
    update::Patcher::_createUI();
    auto view = RecordingPatcherUI::__new(update::Patcher::_patcherWindow->get_stage());
    update::Patcher::_patcherUI = view;
    update::Patcher::_downloadLatest();
    launcher.runUntil([&] { return launcher.exitCode.has_value(); });

    f.check(launcher.exitCode == 0, "the refused patcher did not end the run with 0");
    f.check(!view->values.empty(), "the bar was never set");
    double last = 0;
    for (double v : view->values) {
      f.check(v >= last && v <= 100, "the bar goes back or beyond 100: " + std::to_string(v));
      if (!lengthKnown) f.check(v == 0, "the bar moved without a known length: " + std::to_string(v));
      last = v;
    }
    if (lengthKnown) f.check(last == 100, "the bar does not end full");
  }
  return f.count();
}

TEST(ViewReports, PatcherBarWithTheArchivesLength) {
  expectScenario([] { return patcherBarReports(R"({"/patcher.zip": {"rate": 200000}})", true); });
}

TEST(ViewReports, PatcherBarStaysAtZeroWhenTheServerSendsNoLength) {
  expectScenario(
      [] { return patcherBarReports(R"({"/patcher.zip": {"rate": 200000, "no_length": true}})", false); });
}

// ---- The run's end after a start ----

std::shared_ptr<openfl::events::Event> unzipComplete() { return std::make_shared<openfl::events::Event>("complete"); }

bool waitForFile(const fs::path& path) {
  for (int i = 0; i < 200; ++i) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

int exitOneSecondAfterThePatchersStart() {
  Faults f;
  {
    Launcher launcher;
    TempDir work;
    const fs::path patch = launcher.storage() / "patch";
    fs::create_directories(patch);
    fs::copy_file(kCodesign / "linux" / "good", patch / "patcher.exe");
    const fs::path record = work.path() / "patcher.json";
    ::setenv("SNS_RECORD_ARGS_TO", record.c_str(), 1);

    const int before = openfl::Lib::getTimer();
    update::Patcher::_onUnzipComplete(unzipComplete());
    // The exit timer's delay, as the loop holds it: about 1000 ms from now.
    const int due = Loop::main().msUntilNextTimer();
    f.check(!launcher.exitCode, "the process ended at once");
    f.check(due > 500 && due <= 1001, "the exit is due in " + std::to_string(due) + " ms");
    f.check(waitForFile(record), "the patcher was not started");
    launcher.runUntil([&] { return launcher.exitCode.has_value(); }, 10000);
    f.check(launcher.exitCode == 0, "no exit with 0");
    f.check(openfl::Lib::getTimer() - before >= 1000, "the exit came before the second was over");
  }
  return f.count();
}

TEST(RunEnd, ExitOneSecondAfterThePatchersStart) { expectScenario(exitOneSecondAfterThePatchersStart); }

// A signed program that cannot be started: the text exception leaves the
// engine, and no exit timer is armed.
enum class Program { Game, Patcher };

int startFails(Program program, const fs::path& source, bool forbidRunning) {
  Faults f;
  {
    Launcher launcher;
    const fs::path folder = launcher.storage() / (program == Program::Game ? "data" : "patch");
    fs::create_directories(folder);
    // A folder that forbids running programs, in a mount namespace of this
    // child alone.
    if (forbidRunning && (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                          ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOEXEC, "size=16m") != 0)) {
      f.check(false, std::string("cannot mount a folder that forbids running programs: ") + std::strerror(errno));
      return f.count();
    }
    const fs::path target = folder / (program == Program::Game ? "Solvara.exe" : "patcher.exe");
    fs::copy_file(source, target);
    std::string thrown = "nothing";
    try {
      if (program == Program::Game)
        update::Updater::_startGame(target.string());
      else
        update::Patcher::_onUnzipComplete(unzipComplete());
    } catch (const runtime::Thrown& t) {
      thrown = t.what();
    }
    f.check(thrown == "Could not start process", "thrown: " + thrown);
    f.check(Loop::main().msUntilNextTimer() == -1, "an exit timer was armed");
    f.check(!launcher.exitCode, "the process was ended");
  }
  return f.count();
}

// A signed Windows program is no program here.
TEST(RunEnd, SignedGameThatIsNoProgramHereCannotStart) {
  expectScenario([] { return startFails(Program::Game, kCodesign / "pe" / "good.exe", false); });
}

TEST(RunEnd, SignedProgramsInAFolderThatForbidsRunningCannotStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a folder needs root";
  for (Program p : {Program::Game, Program::Patcher})
    expectScenario([p] { return startFails(p, kCodesign / "linux" / "good", true); });
}

}  // namespace
