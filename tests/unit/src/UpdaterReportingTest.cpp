#include <gtest/gtest.h>

#include <cmath>

#include "ui/UpdaterUI.h"
#include "update/Updater.h"

using update::Updater;

namespace {
void resetSamples() {
  Updater::avg.clear();
  Updater::downloadRate = 0;
  Updater::prevMS = 0;
  Updater::prevBytes = 0;
}
}  // namespace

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

TEST(UpdaterStatus, TextsByKey) {
  Updater::downloadRate = 3000000;
  Updater::_currentIndex = 2;
  Updater::_totalFiles = 10;
  EXPECT_EQ(Updater::__statusText(std::nullopt), "Updating Files... 3/10... @ 2.86MB/s");
  EXPECT_EQ(Updater::__statusText(std::string("update")), "Updating Files... 3/10... @ 2.86MB/s");
  EXPECT_EQ(Updater::__statusText(std::string("install")), "Installing Game - Please Wait...");
  EXPECT_EQ(Updater::__statusText(std::string("other")), "");
  Updater::downloadRate = 0;
  Updater::_currentIndex = 0;
  Updater::_totalFiles = 4;
  EXPECT_EQ(Updater::__statusText(std::nullopt), "Updating Files... 1/4... @ 0B/s");
}

TEST(UpdaterSpeed, SamplesAverageTheLastFifty) {
  resetSamples();
  // 51 events, one every 100 ms; the first at 1000 bytes/s, the rest at 2000.
  double loaded = 0;
  int now = 0;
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

TEST(UpdaterSpeed, SameMillisecondAddsNoSampleAndLosesNoBytes) {
  resetSamples();
  Updater::__takeSpeedSampleAt(1000, 1000);  // 1000 bytes in the first second
  Updater::__takeSpeedSampleAt(1500, 1000);  // same millisecond: no rate
  EXPECT_EQ(Updater::avg.size(), 1u);
  Updater::__takeSpeedSampleAt(3000, 2000);  // 2000 bytes in the next second
  ASSERT_EQ(Updater::avg.size(), 2u);
  EXPECT_DOUBLE_EQ(Updater::avg[1], 2000);
}

TEST(UpdaterSpeed, CountsBeyondTwoGibibytesDoNotWrap) {
  resetSamples();
  const double fourGiB = 4.0 * 1024 * 1024 * 1024;
  Updater::__takeSpeedSampleAt(fourGiB, 1000);
  EXPECT_DOUBLE_EQ(Updater::prevBytes, fourGiB);
  Updater::__takeSpeedSampleAt(fourGiB + 1048576, 2000);
  EXPECT_DOUBLE_EQ(Updater::avg.back(), 1048576);
}

TEST(UpdaterFiles, UrlOfASingleFile) {
  struct Case {
    const char* dataPath;
    const char* path;
    const char* url;
  } cases[] = {
      {"https://h/data", "\\sub dir\\file name.ext", "https://h/data/sub%20dir/file%20name.ext"},
      {"https://h/data/", "\\sub dir\\file name.ext", "https://h/data//sub%20dir/file%20name.ext"},
      {"https://h/d", "\\a+b&c.txt", "https://h/d/a+b&c.txt"},
  };
  for (auto& c : cases) EXPECT_EQ(Updater::__fileURL(std::string(c.dataPath), c.path), c.url);
}

TEST(UpdaterFiles, PathsThatLeaveTheGameFolder) {
  struct Case {
    const char* path;
    bool inside;
  } cases[] = {
      {"\\Solvara.exe", true},   {"\\a\\..\\b.txt", true},    {"\\.\\x", true},
      {"\\..\\evil.exe", false}, {"\\a\\..\\..\\x", false},   {"/../x", false},
      {"\\a\\b\\..\\..\\..\\x", false}, {"\\a\\\\..\\y", true},
  };
  for (auto& c : cases) EXPECT_EQ(Updater::__staysInsideData(c.path), c.inside) << c.path;
}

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
