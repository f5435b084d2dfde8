// Windows under SDL's dummy driver: creation from attributes, position and
// size, message boxes without a display, screen size, and redraws.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "lime/graphics/Image.h"
#include "native/Loop.h"
#include "native/WindowHost.h"
#include "openfl/display/Application.h"
#include "openfl/display/Shape.h"
#include "openfl/system/Capabilities.h"

using namespace openfl::display;

namespace {

// Base window attributes with zero size and null position; each extra pair overwrites or adds one
// key.
runtime::Dynamic attributes(std::initializer_list<std::pair<std::string, runtime::Dynamic>> extra = {}) {
  auto a = runtime::makeObject({{"borderless", true}, {"resizable", true}, {"hidden", false}, {"frameRate", 60},
                                {"title", "Solvara:Nebular Strife"}, {"width", 0}, {"height", 0}, {"x", nullptr},
                                {"y", nullptr},
                                {"context", runtime::makeObject({{"background", 0x353535}})}});
  for (auto& [k, v] : extra) a->set(k, v);
  return runtime::Dynamic(a);
}

TEST(Window, CreatedFromAttributesWithDefaultSizeAndStage) {
  auto app = std::make_shared<Application>();
  auto w = app->createWindow(attributes());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(app->window, w);
  // A width and height of 0 become 800 by 600.
  EXPECT_EQ(w->get_width(), 800);
  EXPECT_EQ(w->get_height(), 600);
  EXPECT_EQ(w->get_title(), "Solvara:Nebular Strife");
  EXPECT_EQ(w->get_frameRate(), 60);
  auto stage = w->get_stage();
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->get_window(), w);
  EXPECT_EQ(stage->get_stageWidth(), 800);
  EXPECT_EQ(stage->get_stageHeight(), 600);
  // The context's background becomes the stage colour.
  EXPECT_EQ(stage->get_color(), 0x353535u);

  // A second window is another stage, and not the application's window.
  auto second = app->createWindow(attributes({{"width", 400}, {"height", 64}, {"resizable", false}}));
  EXPECT_EQ(app->window, w);
  EXPECT_EQ(app->windows.size(), 2u);
  EXPECT_EQ(second->get_stage()->get_stageWidth(), 400);
  EXPECT_NE(second->get_stage(), stage);
  // Indices grow in the order windows are created.
  EXPECT_GT(second->__index(), w->__index());
}

TEST(Window, PositionAndSizeSettersMoveTheWindowAtOnce) {
  auto app = std::make_shared<Application>();
  auto w = app->createWindow(attributes({{"x", 10}, {"y", 20}, {"width", 300}, {"height", 200}}));
  EXPECT_EQ(w->get_x(), 10);
  EXPECT_EQ(w->get_y(), 20);
  // The setters apply at once, with no loop run, and changing one dimension leaves the other as it
  // was.
  w->set_width(1412);
  EXPECT_EQ(w->get_width(), 1412);
  EXPECT_EQ(w->get_height(), 200);
  w->set_height(835);
  w->set_x(254);
  EXPECT_EQ(w->get_y(), 20);
  w->set_y(122);
  EXPECT_EQ(w->get_x(), 254);
  EXPECT_EQ(w->get_y(), 122);
  // The stage follows the window's size with no loop run either.
  EXPECT_EQ(w->get_stage()->get_stageWidth(), 1412);
  EXPECT_EQ(w->get_stage()->get_stageHeight(), 835);
  w->set_minimized(true);
  EXPECT_TRUE(w->get_minimized());
}

TEST(Window, ResizingTellsTheStage) {
  auto app = std::make_shared<Application>();
  auto w = app->createWindow(attributes({{"width", 300}, {"height", 200}}));
  int resizes = 0;
  w->get_stage()->addEventListener("resize", [&](const openfl::events::EventPtr&) { ++resizes; });
  w->set_width(320);
  // The resize event arrives only through the main loop, so it runs for up to 5000 ms until the
  // listener has fired; runUntil gives false on timeout.
  ASSERT_TRUE(kit::native::Loop::main().runUntil([&] { return resizes > 0; }, 5000));
  EXPECT_EQ(w->get_stage()->get_stageWidth(), 320);
}

TEST(Window, AlertWithoutDisplayWritesOneLineToStandardError) {
  auto app = std::make_shared<Application>();
  auto w = app->createWindow(attributes());
  testing::internal::CaptureStderr();
  w->alert(std::string("Unable to download the game."), std::string("Download Error"));
  w->alert(std::nullopt, std::nullopt);
  // With no display, each alert is written as "title: message" and a newline; missing strings
  // print as empty.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Download Error: Unable to download the game.\n: \n");
}

TEST(Capabilities, DummyDriverReportsItsDesktopSize) {
  // These are the desktop size of SDL's dummy driver.
  EXPECT_EQ(openfl::system::Capabilities::get_screenResolutionX(), 1024);
  EXPECT_EQ(openfl::system::Capabilities::get_screenResolutionY(), 768);
}

TEST(Window, LoopWithWindowsIsWokenByPostsFromOtherThreads) {
  auto app = std::make_shared<Application>();
  app->createWindow(attributes());
  bool ran = false;
  // A post from another thread before the loop runs; join ensures it has been made before the loop
  // starts.
  std::thread worker([] { kit::native::Loop::main().post([] {}); });
  worker.join();
  kit::native::Loop::main().post([&] { ran = true; });
  // The loop must wake for the posts and run the second one, which sets ran.
  EXPECT_TRUE(kit::native::Loop::main().runUntil([&] { return ran; }, 5000));
}

TEST(Window, RedrawsOnlyAfterAChangeAndWritesScreenshots) {
  auto dir = std::filesystem::path(SNS_BUILD_DIR) / "test-output" / "screenshots";
  // Clearing the directory stops a file left by an earlier run from passing the exists() check.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The variable is set before the window is created.
  setenv("SNS_SCREENSHOT_DIR", dir.c_str(), 1);
  auto app = std::make_shared<Application>();
  auto w = app->createWindow(attributes({{"width", 64}, {"height", 48}}));
  // The screenshot is named by the window's index.
  auto file = dir / ("window-" + std::to_string(w->__index()) + ".png");
  auto& loop = kit::native::Loop::main();
  auto exists = [&] { return std::filesystem::exists(file); };

  ASSERT_TRUE(loop.runUntil(exists, 5000));  // the first frame
  auto first = lime::graphics::Image::fromFile(file.string());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->width, 64);
  // The first frame is cleared with the background colour; the mask drops the alpha byte.
  EXPECT_EQ(first->pixels[0] & 0xFFFFFF, 0x353535u);

  // The file is removed so that exists() is true again only after a new frame is written.
  std::filesystem::remove(file);
  EXPECT_FALSE(w->get_stage()->__renderDirty);
  // Runs the loop for 100 ms with nothing to wait for.
  loop.runUntil([] { return false; }, 100);  // nothing changed: no frame
  EXPECT_FALSE(exists());

  auto s = Shape::__new();
  s->get_graphics().beginFill(0xFF0000);
  s->get_graphics().drawRect(0, 0, 64, 48);
  // Adding a child marks the stage for redraw. The red rectangle covers all 64 by 48 pixels, so
  // pixel 0 turns red.
  w->get_stage()->addChild(s);
  ASSERT_TRUE(loop.runUntil(exists, 5000));
  auto second = lime::graphics::Image::fromFile(file.string());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->pixels[0] & 0xFFFFFF, 0xFF0000u);
  // The variable is removed so later tests write no screenshots.
  unsetenv("SNS_SCREENSHOT_DIR");
}

}  // namespace
