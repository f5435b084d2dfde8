/*
 * Checks the updater's reporting and file choices through its static members: the status line for
 * each key, the download speed averaged from byte counts and a millisecond clock, how manifest
 * paths map to files under "data" and to download URLs, the text thrown when the file index has no
 * file, the UI's percentage text, and which fetched files count as changed. The tests share
 * Updater's statics (speed samples, file index and count, local manifest) and
 * core::Config::manifestData, so each test sets what it reads. The speed tests start from
 * resetSamples.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TestRegistry.h"
#include "core/Config.h"
#include "runtime/Json.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"
#include "ui/UpdaterUI.h"
#include "update/Updater.h"

using update::Updater;

namespace {
// Puts the speed state back to no samples, zero rate, zero time and zero bytes. A test's first
// sample is then measured from time 0 and byte 0, and no sample from an earlier test enters the
// average.
void resetSamples() {
  Updater::avg.clear();
  Updater::downloadRate = 0;
  Updater::prevMS = 0;
  Updater::prevBytes = 0;
}
}  // namespace

// Only downloadRate is set, so each text shows the stored rate as it is: 3000000 bytes/s reads
// 2.86MB/s, 1048576 exactly 1MB/s, 10000 stays in bytes, and a fractional rate keeps its full
// decimal text.
TEST(UpdaterStatus, SpeedNumberAndUnit) {
  struct Case {
    double rate;
    const char* text;
  } cases[] = {
      {3000000, "2.86MB/s"}, {1048576, "1MB/s"},  {1000000, "972KB/s"},
      {500000, "481KB/s"},   {20000, "10KB/s"},   {10000, "10000B/s"},
      {733.3333333333334, "733.333333333333B/s"}, {0, "0B/s"},
  };
  for (auto& c : cases) {
    Updater::downloadRate = c.rate;
    EXPECT_EQ(Updater::__statusText(std::string("download")), std::string("Downloading Installation Data... @ ") + c.text)
        << c.rate;
  }
}

// _currentIndex counts from zero and shows one higher, so index 2 of 10 reads 3/10. No key and
// "update" give the same text, "install" gives a text without numbers, and an unknown key gives an
// empty one.
TEST(UpdaterStatus, TextsByKey) {
  Updater::downloadRate = 3000000;
  Updater::_currentIndex = 2;
  Updater::_totalFiles = 10;
  EXPECT_EQ(Updater::__statusText(std::nullopt), "Updating Files... 3/10... @ 2.86MB/s");
  EXPECT_EQ(Updater::__statusText(std::string("update")), "Updating Files... 3/10... @ 2.86MB/s");
  EXPECT_EQ(Updater::__statusText(std::string("install")), "Installing Game - Please Wait...");
  EXPECT_EQ(Updater::__statusText(std::string("other")), "");
  // A rate of zero shows as 0B/s and index 0 as the first of four; the test also leaves rate and
  // index at zero behind it.
  Updater::downloadRate = 0;
  Updater::_currentIndex = 0;
  Updater::_totalFiles = 4;
  EXPECT_EQ(Updater::__statusText(std::nullopt), "Updating Files... 1/4... @ 0B/s");
}

// Worked: the first event brings 100 bytes in 100 ms, which is 1000 bytes/s. Each of the next
// fifty brings 200 bytes in 100 ms, which is 2000 bytes/s. Of fifty-one samples, fifty are kept:
// the 1000 is dropped and the mean is exactly 2000. Keeping it would give (1000 + 50 × 2000) / 51,
// about 1980.4.
TEST(UpdaterSpeed, SamplesAverageTheLastFifty) {
  resetSamples();
  // 51 events, one every 100 ms; the first at 1000 bytes/s, the rest at 2000.
  double loaded = 0;
  int now = 0;
  // Both counters are running totals; each sample is taken from how much they changed since
  // prevBytes and prevMS.
  now += 100, loaded += 100;
  Updater::__takeSpeedSampleAt(loaded, now);
  EXPECT_DOUBLE_EQ(Updater::downloadRate, 1000);
  for (int i = 0; i < 50; ++i) {
    now += 100, loaded += 200;
    Updater::__takeSpeedSampleAt(loaded, now);
  }
  EXPECT_EQ(Updater::avg.size(), 50u);
  EXPECT_DOUBLE_EQ(Updater::downloadRate, 2000);
}

// Worked: 1000 bytes at 1000 ms, counted from the reset zero, is 1000 bytes/s. The call at the
// same millisecond has no elapsed time and adds no sample, and prevBytes stays at 1000. So the
// call at 2000 ms counts 3000 − 1000 = 2000 bytes in one second; had prevBytes moved to 1500, the
// second sample would read 1500.
TEST(UpdaterSpeed, SameMillisecondAddsNoSampleAndLosesNoBytes) {
  resetSamples();
  Updater::__takeSpeedSampleAt(1000, 1000);  // 1000 bytes in the first second
  Updater::__takeSpeedSampleAt(1500, 1000);  // same millisecond: no rate
  EXPECT_EQ(Updater::avg.size(), 1u);
  Updater::__takeSpeedSampleAt(3000, 2000);  // 2000 bytes in the next second
  ASSERT_EQ(Updater::avg.size(), 2u);
  EXPECT_DOUBLE_EQ(Updater::avg[1], 2000);
}

// 4 GiB is more than a 32-bit count can hold. prevBytes must keep it exactly, and the 1048576 more
// bytes in the next second must read as 1048576 bytes/s.
TEST(UpdaterSpeed, CountsBeyondTwoGibibytesDoNotWrap) {
  resetSamples();
  const double fourGiB = 4.0 * 1024 * 1024 * 1024;
  Updater::__takeSpeedSampleAt(fourGiB, 1000);
  EXPECT_DOUBLE_EQ(Updater::prevBytes, fourGiB);
  Updater::__takeSpeedSampleAt(fourGiB + 1048576, 2000);
  EXPECT_DOUBLE_EQ(Updater::avg.back(), 1048576);
}

// The file is first joined under "data" by __dataPath. The cases show the URL as the base followed
// by that path without its "data", with separators turned to slashes and spaces to %20, while +
// and & pass as they are. A base that ends in a slash keeps it, which gives a double slash.
TEST(UpdaterFiles, UrlOfASingleFile) {
  struct Case {
    const char* dataPath;
    const char* path;
    const char* url;
  } cases[] = {
      {"https://h/data", "\\sub dir\\file name.ext", "https://h/data/sub%20dir/file%20name.ext"},
      {"https://h/data/", "\\sub dir\\file name.ext", "https://h/data//sub%20dir/file%20name.ext"},
      {"https://h/d", "\\a+b&c.txt", "https://h/d/a+b&c.txt"},
      // The URL names the file that is written, not the path as the manifest spells it.
      {"https://h/d", "\\a\\\\b\\.\\c\\..\\d.txt", "https://h/d/a/b/d.txt"},
      // Without its leading backslash, the same file at the same URL.
      {"https://h/data", "sub dir\\file name.ext", "https://h/data/sub%20dir/file%20name.ext"},
      {"https://h/data", "readme.txt", "https://h/data/readme.txt"},
  };
  for (auto& c : cases) {
    // ASSERT stops the test at the first refused path, since there is then no file to build a URL
    // from.
    auto file = Updater::__dataPath(c.path);
    ASSERT_TRUE(file) << c.path;
    EXPECT_EQ(Updater::__fileURL(std::string(c.dataPath), *file), c.url);
  }
}

// Backslashes and slashes both separate, repeated separators and "." collapse, ".." takes back its
// folder, and a trailing separator is dropped. A path is refused if its ".." reaches above data at
// any point, if it holds a drive or stream colon or a control byte (NUL, newline, DEL), or if it
// resolves to data itself or to nothing.
TEST(UpdaterFiles, ManifestPathsJoinedUnderData) {
  using namespace std::string_literals;
  struct Case {
    // A std::string rather than a char pointer, so that the case with a NUL inside keeps the bytes
    // after it.
    std::string path;
    const char* joined;  // null: refused
  } cases[] = {
      {"\\Solvara.exe", "data/Solvara.exe"},
      {"\\sub dir\\file name.ext", "data/sub dir/file name.ext"},
      {"/maps/level.map", "data/maps/level.map"},
      {"\\a\\..\\b.txt", "data/b.txt"},
      {"\\.\\x", "data/x"},
      {"\\a\\\\..\\y", "data/y"},
      {"\\\\a//b\\", "data/a/b"},
      {"\\web\\page.php", "data/web/page.php"},
      // Roads out of "data".
      {"\\..\\evil.exe", nullptr},
      {"\\a\\..\\..\\x", nullptr},
      {"/../x", nullptr},
      {"\\a\\b\\..\\..\\..\\x", nullptr},
      {"\\..\\data\\x", nullptr},  // out and back in is out
      {"_\\..\\..\\patch\\patcher.exe", nullptr},
      {"..\\x", nullptr},
      {"a\\..\\..\\x", nullptr},
      // No leading separator: "data\" + path all the same.
      {"readme.txt", "data/readme.txt"},
      {"sub dir\\file name.ext", "data/sub dir/file name.ext"},
      {"_\\..\\x", "data/x"},
      {".\\x", "data/x"},
      {"C:\\Windows\\x.dll", nullptr},
      {"\\C:\\x", nullptr},
      {"\\x.txt:stream", nullptr},
      {"\\a\0b"s, nullptr},
      {"\\a\nb", nullptr},
      {"\\a\x7f", nullptr},
      {"", nullptr},
      {"\\", nullptr},
      {"\\.", nullptr},
      {"\\a\\..", nullptr},
      {".", nullptr},
      {"a\\..", nullptr},
  };
  for (auto& c : cases) {
    auto joined = Updater::__dataPath(c.path);
    if (c.joined) {
      EXPECT_EQ(joined, std::optional<std::string>(c.joined)) << c.path;
    } else {
      // A refused path is an empty optional; if one comes back anyway, the message shows what was
      // returned.
      EXPECT_FALSE(joined) << c.path << " -> " << joined.value_or("");
    }
  }
}

TEST(UpdaterFiles, NamesThatWindowsRewritesAreRefusedEverywhere) {
  // Win32 drops a trailing dot or space and takes device names for devices:
  // "\\Solvara.exe." would name data\\Solvara.exe, "\\nul.txt" the NUL device.
  struct Case {
    const char* path;
    bool refused;
  } cases[] = {
      {"\\Solvara.exe.", true},
      {"\\Solvara.exe ", true},
      {"\\x.. ", true},
      {"\\maps.\\f", true},
      {"\\maps \\f", true},
      {"\\...", true},
      {"\\a\\x.\\..\\y", true},  // a segment resolved away is refused all the same
      {"\\NUL", true},
      {"\\nul.txt", true},
      {"\\dir\\Nul.tar.gz", true},
      {"\\NUL .txt", true},
      {"\\CON", true},
      {"\\con\\x", true},
      {"\\PRN.log", true},
      {"\\AUX.log", true},
      {"\\COM1", true},
      {"\\com0.x", true},
      {"\\COM9", true},
      {"\\LPT1", true},
      {"\\lpt9.txt", true},
      {"\\CONIN$", true},
      {"\\conout$.txt", true},
      {"\\COM\xc2\xb9", true},  // COM with a superscript one
      {"\\lpt\xc2\xb2.txt", true},
      {"\\LPT\xc2\xb3", true},
      // Near misses are ordinary names.
      {"\\COM10", false},
      {"\\LPT", false},
      {"\\COM", false},
      {"\\COMA", false},
      {"\\com\xc2\xb4", false},  // an acute accent, no digit
      {"\\nully.txt", false},
      {"\\xnul", false},
      {"\\CONSOLE", false},
      {"\\con$", false},
      {"\\auxiliary\\file.txt", false},
      {"\\a.b.c", false},
      {"\\.hidden", false},
      {"\\ leading space", false},
      {"\\..\\data\\x", true},  // still a road out
  };
  // Each segment is checked, not just the last: "\maps.\f" and "\con\x" fail on a folder name.
  // Device names match in any letter case, with or without an extension, and with a superscript
  // digit; a second digit or another letter after them makes an ordinary name.
  for (auto& c : cases) EXPECT_EQ(!Updater::__dataPath(c.path), c.refused) << c.path;
}

TEST(UpdaterFiles, ByNameWithNoFileAtTheIndexThrowsAText) {
  // resolveClass finds update.Updater only once the classes are registered.
  testing_support::registerClassesOnce();
  auto* updater = runtime::Type::resolveClass("update.Updater");
  ASSERT_TRUE(updater);
  auto list = [](std::vector<runtime::Dynamic> items) {
    return runtime::Dynamic(std::make_shared<runtime::Array>(std::move(items)));
  };
  struct Case {
    int index;
    runtime::Dynamic paths;
  } cases[] = {{0, list({})}, {0, runtime::Dynamic()}, {2, list({runtime::Dynamic("\\a.txt")})}, {-1, list({})}};
  for (auto& c : cases) {
    Updater::_currentIndex = c.index;
    try {
      // _updateFileWith is reached by name through reflection, with the list as its one argument.
      // Returning at all counts as a failure, and the thrown text must name the index.
      runtime::Reflect::callStatic(updater, "_updateFileWith", {c.paths});
      ADD_FAILURE() << c.index;
    } catch (const runtime::Thrown& t) {
      EXPECT_EQ(std::string(t.what()), "The file list holds no file at index " + std::to_string(c.index));
    }
  }
  // _currentIndex is a static that other tests share, so it goes back to zero here.
  Updater::_currentIndex = 0;
}

// Below 100 a value shows one decimal, negatives included: 7 reads 7.0 and -5 reads -5.0. 100
// reads without a decimal, 100.5 keeps its decimal, and NaN reads NaN.
TEST(UpdaterUI, PercentageTexts) {
  struct Case {
    double percent;
    const char* text;
  } cases[] = {
      {0, "0.0"},     {7, "7.0"},     {12.5, "12.5"},   {33.3, "33.3"}, {99.9, "99.9"},
      {100, "100"},   {100.5, "100.5"}, {-5, "-5.0"},   {-12.5, "-12.5"}, {std::nan(""), "NaN"},
  };
  for (auto& c : cases) EXPECT_EQ(ui::UpdaterUI::__percentText(c.percent), c.text) << c.percent;
}

TEST(UpdaterDecision, ChangedFilesAreThoseWhoseHashIsNotListedLocally) {
  // Hashes compare as texts: a number and its decimal text are the same hash,
  // and a missing hash matches only a missing one.
  auto doc = [](const std::string& files) {
    // Wraps a patchFiles array in a document with a fixed clientVersion.
    return runtime::Json::parse(R"({"clientVersion":"1.0.0","patchFiles":)" + files + "}");
  };
  struct Case {
    const char* local;
    const char* fetched;
    std::vector<std::string> needed;
  } cases[] = {
      {R"([{"path":"\\a","hash":"1"},{"path":"\\b","hash":"2"}])",
       R"([{"path":"\\a","hash":"1"},{"path":"\\b","hash":"3"},{"path":"\\c","hash":"2"}])", {"\\b"}},
      {R"([{"path":"\\a","hash":5}])", R"([{"path":"\\a","hash":"5"},{"path":"\\b","hash":6}])", {"\\b"}},
      {R"([{"path":"\\a","hash":"1"}])", R"([{"path":"\\a"},{"path":"\\b","hash":null}])", {"\\a", "\\b"}},
      {R"([{"path":"\\a"}])", R"([{"path":"\\a"},{"path":"\\b","hash":"x"},{"hash":"y"}])", {"\\b"}},
      {R"([])", R"([{"path":"\\a","hash":"1"},{"path":"\\a","hash":"1"}])", {"\\a", "\\a"}},
      // An empty text is a hash of its own: not a missing one, nor a number.
      {R"([{"path":"\\a"},{"path":"\\b","hash":""}])", R"([{"path":"\\a","hash":""},{"path":"\\c","hash":"z"}])",
       {"\\c"}},
      {R"([{"path":"\\a","hash":7},{"path":"\\b"}])", R"([{"path":"\\a","hash":""},{"path":"\\b","hash":"7"}])",
       {"\\a"}},
  };
  // Both documents are globals; they are saved here and put back after the loop, so other tests
  // see them as they were.
  auto savedFetched = core::Config::manifestData;
  auto savedLocal = Updater::_currentManifest;
  for (auto& c : cases) {
    core::Config::manifestData = doc(c.fetched);
    Updater::_currentManifest = doc(c.local);
    std::vector<std::string> paths;
    // _populateNeededFilePaths reads the fetched document from core::Config::manifestData and the
    // local one from _currentManifest, and appends paths in fetched order. The hash alone decides:
    // in the first case \c is not needed, because its hash 2 is listed locally under \b. A fetched
    // path listed twice is appended twice, and an entry with no path is left out.
    Updater::_populateNeededFilePaths(paths);
    EXPECT_EQ(paths, c.needed) << c.local << " / " << c.fetched;
  }
  core::Config::manifestData = savedFetched;
  Updater::_currentManifest = savedLocal;
}
