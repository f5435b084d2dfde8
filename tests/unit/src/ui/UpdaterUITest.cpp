// The game-update view as its constructor builds it: the children, their
// formats and texts, what updateProgress and completeUpdate show, and where
// the constructor puts the main window for each screen size.
//
// The local manifest and the fetched one carry no version, so the update
// engine's first step throws "Unable to parse malformed version." out of
// the constructor, with the view complete and the window placed: nothing is
// fetched, and the view keeps its first texts.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "UiTestSupport.h"
#include "core/Config.h"
#include "feathers/controls/HProgressBar.h"
#include "native/Video.h"
#include "runtime/Thrown.h"
#include "native/FileSystem.h"
#include "ui/ElectrolizeFont.h"
#include "ui/OpenSansFont.h"
#include "ui/UpdaterUI.h"

namespace {

using openfl::text::TextField;

class UpdaterUITest : public ::testing::Test {
protected:
  void SetUp() override {
    savedDataHome_ = testing_support::environment("XDG_DATA_HOME");
    testing_support::setEnvironment("XDG_DATA_HOME", dataHome_.path().string());
    // An empty local list, as zlib stores it, in the storage folder (on
    // Windows the test's own Wine prefix keeps it).
    std::string data = kit::native::FileSystem::prefPath("Orlune", "SNS-Desktop") + "data";
    const Bytef empty[] = {'{', '}'};
    Bytef packed[64];
    uLongf packedSize = sizeof packed;
    ASSERT_EQ(compress(packed, &packedSize, empty, sizeof empty), Z_OK);
    putInPlace(data + "/manifest.dat", std::string(reinterpret_cast<char*>(packed), packedSize));
    core::Config::manifestData = runtime::Dynamic(runtime::makeObject({}));
  }
  void TearDown() override {
    kit::native::Video::__setDesktopSize(0, 0);
    testing_support::setEnvironment("XDG_DATA_HOME", savedDataHome_);
  }

  // Under Wine every case of this program shares one storage folder, and
  // ctest runs the cases at once: the file goes in whole, by a rename, and
  // only where it is not in place yet, so that no case reads it half-written.
  static void putInPlace(const std::filesystem::path& path, const std::string& bytes) {
    if (testing_support::readText(path) == bytes) return;
    const auto temporary = path.string() + ".tmp" + std::to_string(std::random_device{}());
    testing_support::writeFile(temporary, bytes);
    std::error_code failed;
    std::filesystem::rename(temporary, path, failed);
    if (failed) std::filesystem::remove(temporary);
    // A rename refused because a case has the file open leaves that case's copy.
    ASSERT_EQ(testing_support::readText(path), bytes) << failed.message();
  }

  // The view on a screen of this size; the window starts at 800 by 600.
  std::shared_ptr<ui::UpdaterUI> build(int screenWidth, int screenHeight) {
    kit::native::Video::__setDesktopSize(screenWidth, screenHeight);
    window_ = testing_support::rootWindow(800, 600);
    window_->get_stage()->set_color(0x000000);
    try {
      ui::UpdaterUI::__new(openfl::Lib::current);
      ADD_FAILURE() << "the update engine did not stop at the versions";
    } catch (const runtime::Thrown& t) {
      EXPECT_STREQ(t.what(), "Unable to parse malformed version.");
    }
    return std::dynamic_pointer_cast<ui::UpdaterUI>(
        openfl::Lib::current->getChildAt(openfl::Lib::current->get_numChildren() - 1));
  }

  testing_support::TempDir dataHome_;
  std::optional<std::string> savedDataHome_;
  openfl::display::WindowPtr window_;
};

// Bright pixels of the stage's picture in a box.
int inkIn(const testing_support::Picture& p, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if ((p.rgb(x, y) & 0xFF) > 0xC0 && ((p.rgb(x, y) >> 16) & 0xFF) > 0xC0) ++n;
  return n;
}

bool green(std::uint32_t rgb) { return rgb == 0x00CC33; }

TEST_F(UpdaterUITest, ChildrenFormatsAndFirstTexts) {
  auto view = build(1920, 1080);
  ASSERT_TRUE(view);
  ASSERT_EQ(view->get_numChildren(), 5);
  EXPECT_EQ(view->getChildAt(0), view->_progressBar);
  EXPECT_EQ(view->getChildAt(1), view->_loadingScreenBitmap);
  EXPECT_EQ(view->getChildAt(2), view->_percentageText);
  auto percentSign = std::dynamic_pointer_cast<TextField>(view->getChildAt(3));
  ASSERT_TRUE(percentSign);
  EXPECT_EQ(view->getChildAt(4), view->_updatingText);
  EXPECT_EQ(view->get_x(), 0);
  EXPECT_EQ(view->get_y(), 0);

  struct Box {
    const char* what;
    openfl::display::DisplayObjectPtr o;
    double x, y, width, height;
  } boxes[] = {
      {"bar", view->_progressBar, 154, 746, 1098, 44},
      {"picture", view->_loadingScreenBitmap, 0, 0, 1412, 835},
      {"percentage", view->_percentageText, 679, 754, 48, 32},
      {"percent sign", percentSign, 725, 754, 22, 32},
      {"status", view->_updatingText, 404, 226, 594, 38},
  };
  for (auto& b : boxes) {
    SCOPED_TRACE(b.what);
    EXPECT_EQ(b.o->get_x(), b.x);
    EXPECT_EQ(b.o->get_y(), b.y);
    EXPECT_EQ(b.o->get_width(), b.width);
    EXPECT_EQ(b.o->get_height(), b.height);
  }
  EXPECT_TRUE(view->_loadingScreenBitmap->smoothing);

  struct Text {
    const char* what;
    std::shared_ptr<TextField> field;
    std::optional<std::string> font;
    double size;
    const char* align;
    const char* text;
  } texts[] = {
      {"percentage", view->_percentageText, ui::ElectrolizeFont::__new()->fontName, 20, "right", "100"},
      {"percent sign", percentSign, ui::ElectrolizeFont::__new()->fontName, 20, "right", "%"},
      {"status", view->_updatingText, ui::OpenSansFont::__new()->fontName, 22, "center", "Checking for updates"},
  };
  for (auto& t : texts) {
    SCOPED_TRACE(t.what);
    const auto& f = t.field->__format();
    ASSERT_TRUE(t.font);
    EXPECT_EQ(f.font, t.font);
    EXPECT_EQ(f.size, t.size);
    EXPECT_EQ(f.color, 0xFFFFFFu);
    EXPECT_EQ(f.align, t.align);
    EXPECT_EQ(t.field->get_text(), t.text);
    EXPECT_FALSE(t.field->selectable);
  }
  EXPECT_EQ(view->_progressBar->get_value(), 0);
  EXPECT_EQ(view->_progressBar->get_minimum(), 0);
  EXPECT_EQ(view->_progressBar->get_maximum(), 100);

  // As drawn: no green in the slot yet, the texts on their plates.
  testing_support::Picture p(*window_->get_stage());
  p.save("updater-first.png");
  EXPECT_FALSE(green(p.rgb(300, 766)));
  EXPECT_GT(inkIn(p, 679, 754, 727, 786), 20);
  EXPECT_GT(inkIn(p, 725, 754, 747, 786), 10);
  EXPECT_GT(inkIn(p, 404, 226, 998, 264), 100);
}

TEST_F(UpdaterUITest, ProgressAndCompletionAsShown) {
  auto view = build(1920, 1080);
  ASSERT_TRUE(view);
  auto stage = window_->get_stage();
  int firstStatusInk = inkIn(testing_support::Picture(*stage), 404, 226, 998, 264);

  // Half way: the bar's left half is green through the slot, the right not.
  view->updateProgress("Downloading Installation Data... @ 2.86MB/s", 50);
  EXPECT_EQ(view->_updatingText->get_text(), "Downloading Installation Data... @ 2.86MB/s");
  EXPECT_EQ(view->_percentageText->get_text(), "50.0");
  EXPECT_EQ(view->_progressBar->get_value(), 50);
  {
    testing_support::Picture p(*stage);
    p.save("updater-half.png");
    EXPECT_TRUE(green(p.rgb(300, 766)));
    EXPECT_TRUE(green(p.rgb(500, 766)));
    EXPECT_FALSE(green(p.rgb(1150, 766)));
    EXPECT_NE(inkIn(p, 404, 226, 998, 264), firstStatusInk);
  }
  view->updateProgress("x", 100);
  EXPECT_EQ(view->_percentageText->get_text(), "100");

  view->completeUpdate();
  EXPECT_EQ(view->_progressBar->get_value(), 100);
  EXPECT_EQ(view->_percentageText->get_text(), "100");
  EXPECT_EQ(view->_updatingText->get_text(), "Game 100% Updated");
  testing_support::Picture p(*stage);
  p.save("updater-complete.png");
  EXPECT_TRUE(green(p.rgb(300, 766)));
  EXPECT_TRUE(green(p.rgb(1150, 766)));
  EXPECT_GT(inkIn(p, 404, 226, 998, 264), 100);
}

TEST_F(UpdaterUITest, TheConstructorPlacesTheWindowForTheScreen) {
  struct Case {
    int screenWidth, screenHeight;
    double scale;
    int width, height, x, y;
  } cases[] = {
      {1920, 1080, 1, 1412, 835, 254, 122},
      {2560, 1440, 1.3333333333333333, 1882, 1113, 339, 163},
      {3840, 2160, 2, 2824, 1670, 508, 245},
      {1366, 768, 0.7111111111111111, 1004, 593, 181, 87},
      {2560, 1080, 1, 1412, 835, 574, 122},
      // Narrower than 16:9: fitted by width, never wider than the screen.
      {1280, 1024, 0.6666666666666666, 941, 556, 169, 234},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight));
    auto view = build(c.screenWidth, c.screenHeight);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->_currentResolution->x, c.screenWidth);
    EXPECT_EQ(view->_currentResolution->y, c.screenHeight);
    EXPECT_EQ(view->_targetResolution->x, 1920);
    EXPECT_EQ(view->_targetResolution->y, 1080);
    EXPECT_DOUBLE_EQ(view->_scaleFactor, c.scale);
    if (c.screenWidth == 2560 && c.screenHeight == 1440) {
      EXPECT_DOUBLE_EQ(view->_windowSize->x, 1882.6666666666665);
      EXPECT_DOUBLE_EQ(view->_windowSize->y, 1113.3333333333333);
    }
    EXPECT_DOUBLE_EQ(view->get_scaleX(), c.scale);
    EXPECT_DOUBLE_EQ(view->get_scaleY(), c.scale);
    // The picture's size times the factor, with its fraction.
    EXPECT_DOUBLE_EQ(view->_windowSize->x, 1412 * c.scale);
    EXPECT_DOUBLE_EQ(view->_windowSize->y, 835 * c.scale);
    EXPECT_EQ(window_->get_width(), c.width);
    EXPECT_EQ(window_->get_height(), c.height);
    EXPECT_EQ(window_->get_x(), c.x);
    EXPECT_EQ(window_->get_y(), c.y);
  }
}

}  // namespace
