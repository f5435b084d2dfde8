// The launcher window's tree, and the title bar's drag, buttons and
// properties.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "native/Loop.h"
#include "platform/Process.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"
#include "ui/GamePage.h"
#include "ui/Window.h"

using openfl::events::MouseEvent;

namespace {

std::shared_ptr<ui::Window> makeWindow(const openfl::display::SpritePtr& surface) {
  auto made = runtime::Type::createInstance(runtime::Type::resolveClass("ui.Window"), {runtime::Dynamic(surface)});
  return made.as<ui::Window>();
}

TEST(Window, TreeInOrderAndCurrent) {
  testing_support::rootStage(1000, 700);
  auto surface = openfl::Lib::current;
  auto first = makeWindow(surface);
  ASSERT_TRUE(first);
  EXPECT_EQ(ui::Window::current, first);
  EXPECT_EQ(first->_surface, surface);
  ASSERT_EQ(first->get_numChildren(), 2);
  EXPECT_EQ(first->getChildAt(0), first->bar);
  EXPECT_EQ(first->getChildAt(1), first->_content);
  EXPECT_EQ(first->bar->get_x(), 0);
  EXPECT_EQ(first->bar->get_y(), 0);
  // The content lies under the bar's 32-pixel drag strip.
  EXPECT_EQ(first->_content->get_y(), 32);
  ASSERT_EQ(first->_content->get_numChildren(), 3);
  EXPECT_EQ(first->_content->getChildAt(0), first->topPanel);
  EXPECT_EQ(first->_content->getChildAt(1), first->sidePanel);
  EXPECT_EQ(first->_content->getChildAt(2), first->mainPanel);
  EXPECT_EQ(first->mainPanel->get_x(), 200);
  EXPECT_EQ(first->mainPanel->get_y(), 46);
  ASSERT_EQ(first->mainPanel->get_numChildren(), 1);
  EXPECT_TRUE(std::dynamic_pointer_cast<ui::GamePage>(first->mainPanel->getChildAt(0)));

  auto second = makeWindow(surface);
  EXPECT_EQ(ui::Window::current, second);
  EXPECT_EQ(surface->getChildIndex(first), surface->get_numChildren() - 2);
  EXPECT_EQ(surface->getChildIndex(second), surface->get_numChildren() - 1);
}

// What the stage shows at a few landmarks of the layout, for a stage of
// W by H: the play button's middle, the end of the product column's
// divider, the tab divider near the right edge and the exit button.
struct Landmarks {
  std::uint32_t playButton, sideDividerEnd, tabDividerRight;
};
Landmarks landmarksOf(openfl::display::Stage& stage, int W, int H) {
  testing_support::Picture p(stage);
  // The page sits at (200, 78) of the stage; its play button (150 by 32)
  // ends 24 from the right edge and 48 above the bottom: a point left of
  // its text.
  int playX = W - 24 - 140, playY = H - 48 - 16;
  return {p.rgb(playX, playY), p.rgb(200, H - 1), p.rgb(W - 3, 78)};
}

TEST(Window, MaximiseAndRestoreLayTheWindowOutAgain) {
  auto window = testing_support::rootWindow(1000, 700);
  auto stage = window->get_stage();
  stage->set_color(0x1B1B1B);
  auto w = makeWindow(openfl::Lib::current);
  auto page = std::dynamic_pointer_cast<ui::GamePage>(w->mainPanel->getChildAt(0));
  ASSERT_TRUE(page);
  struct Size {
    int W, H;
  };
  // Bigger (maximised), then back (restored), then smaller.
  for (auto size : {Size{1400, 900}, Size{1000, 700}, Size{900, 600}}) {
    SCOPED_TRACE(std::to_string(size.W) + "x" + std::to_string(size.H));
    window->set_width(size.W);
    window->set_height(size.H);
    // The native layer reports the new size from its event queue.
    kit::native::Loop::main().runOnce(0);
    EXPECT_DOUBLE_EQ(w->bar->_buttonGroup->get_x() + w->bar->_buttonGroup->get_width(), size.W);
    EXPECT_EQ(w->bar->_background->get_width(), size.W);
    EXPECT_EQ(w->topPanel->_divider->get_width(), size.W);
    EXPECT_EQ(w->sidePanel->_divider->get_height(), size.H - 78);
    EXPECT_DOUBLE_EQ(w->sidePanel->_footer->get_y(), size.H - 78 - w->sidePanel->_footer->get_height() - 16);
    EXPECT_DOUBLE_EQ(w->sidePanel->_productList->get_height(), w->sidePanel->_footer->get_y() - 6);
    EXPECT_EQ(page->_playButton->get_x(), size.W - 374);
    EXPECT_EQ(page->_playButton->get_y(), size.H - 158);
    auto seen = landmarksOf(*stage, size.W, size.H);
    EXPECT_EQ(seen.playButton, 0x00A02Bu);
    EXPECT_EQ(seen.sideDividerEnd, 0xC4C4C4u);
    EXPECT_EQ(seen.tabDividerRight, 0xC4C4C4u);
    testing_support::Picture(*stage).save("window-" + std::to_string(size.W) + "x" + std::to_string(size.H) + ".png");
  }
  // The exit button is at the right edge: hit there, at the stage's new size.
  auto hit = stage->__hitTestInteractive(900 - 5, 10);
  EXPECT_EQ(hit, w->bar->_exitButton);
}

TEST(Window, NeedsAContainer) {
  testing_support::rootStage(1000, 700);
  EXPECT_THROW(makeWindow(nullptr), runtime::Thrown);
}

class WindowBarTest : public ::testing::Test {
protected:
  void SetUp() override {
    window_ = testing_support::rootWindow(1000, 700);
    stage_ = window_->get_stage();
    bar_ = ui::WindowBar::__new();
    openfl::Lib::current->addChild(bar_);
    window_->set_x(100);
    window_->set_y(100);
  }
  void pointerAt(double x, double y) {
    stage_->__mouseX = x;
    stage_->__mouseY = y;
  }
  void send(const openfl::display::DisplayObjectPtr& target, const std::string& type) {
    target->dispatchEvent(std::make_shared<MouseEvent>(type));
  }

  openfl::display::WindowPtr window_;
  openfl::display::StagePtr stage_;
  std::shared_ptr<ui::WindowBar> bar_;
};

TEST_F(WindowBarTest, Layout) {
  EXPECT_EQ(bar_->_background->get_height(), 32);
  EXPECT_EQ(bar_->_background->get_width(), 1000);
  EXPECT_EQ(bar_->_background->get_alpha(), 0);
  ASSERT_EQ(bar_->get_numChildren(), 3);
  EXPECT_EQ(bar_->getChildAt(0), bar_->_background);
  EXPECT_EQ(bar_->getChildAt(1), bar_->_titleText);
  EXPECT_EQ(bar_->getChildAt(2), bar_->_buttonGroup);
  EXPECT_EQ(bar_->_titleText->get_x(), 26);
  EXPECT_EQ(bar_->_titleText->get_y(), 6);
  ASSERT_EQ(bar_->_buttonGroup->get_numChildren(), 3);
  EXPECT_EQ(bar_->_buttonGroup->getChildAt(0), bar_->_minimizeButton);
  EXPECT_EQ(bar_->_buttonGroup->getChildAt(1), bar_->_maximizeButton);
  EXPECT_EQ(bar_->_buttonGroup->getChildAt(2), bar_->_exitButton);
  EXPECT_EQ(bar_->_buttonGroup->get_scaleX(), 0.8);
  EXPECT_DOUBLE_EQ(bar_->_buttonGroup->get_width(), 3 * 48 * 0.8);
  // The group ends at the bar's right edge, which is the stage's.
  EXPECT_DOUBLE_EQ(bar_->_buttonGroup->get_x() + bar_->_buttonGroup->get_width(), 1000);
  EXPECT_EQ(bar_->_exitButton->get_width(), 48);
  EXPECT_EQ(bar_->_exitButton->get_height(), 38);
  EXPECT_TRUE(bar_->_exitButton->get_icon());
  // One hover skin shared by the three buttons.
  EXPECT_EQ(bar_->_minimizeButton->getSkinForState(feathers::controls::ButtonState::HOVER),
            bar_->_exitButton->getSkinForState(feathers::controls::ButtonState::HOVER));
}

TEST_F(WindowBarTest, ButtonsShowTheirHoverAndDownColours) {
  stage_->set_color(0x1B1B1B);
  // A corner of each button, clear of its 30 by 30 icon in the middle.
  auto colourAt = [&](const std::shared_ptr<feathers::controls::Button>& b) {
    auto p = b->localToGlobal(openfl::geom::Point(2, 2));
    testing_support::Picture picture(*stage_);
    return picture.rgb(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  for (auto& b : {bar_->_minimizeButton, bar_->_maximizeButton, bar_->_exitButton}) {
    EXPECT_EQ(colourAt(b), 0x1B1B1Bu);  // no skin at rest
    testing_support::pointerOver(b);
    EXPECT_EQ(colourAt(b), 0x303030u);
    testing_support::press(b);
    EXPECT_EQ(colourAt(b), 0x2E2E2Eu);
    // Only the button under the pointer shows the shared skins.
    for (auto& other : {bar_->_minimizeButton, bar_->_maximizeButton, bar_->_exitButton})
      if (other != b) {
        EXPECT_EQ(colourAt(other), 0x1B1B1Bu);
      }
    testing_support::pointerOut(b);
    stage_->dispatchEvent(std::make_shared<MouseEvent>(MouseEvent::MOUSE_UP));
    EXPECT_EQ(colourAt(b), 0x1B1B1Bu);
  }
}

TEST_F(WindowBarTest, DragMovesTheWindowByTheTruncatedOffset) {
  struct Step {
    double mouseX, mouseY;
    int windowX, windowY;
  };
  pointerAt(400, 10);
  send(bar_->_background, MouseEvent::MOUSE_DOWN);
  EXPECT_EQ(bar_->_mouseStartX, 400);
  EXPECT_EQ(bar_->_mouseStartY, 10);
  // Each move shifts the window by the pointer's offset from the grabbed
  // point, truncated toward zero.
  for (auto s : {Step{400.6, 10.9, 100, 100}, Step{401.7, 10, 101, 100}, Step{398.5, 8.3, 100, 99},
                 Step{400, 12, 100, 101}}) {
    pointerAt(s.mouseX, s.mouseY);
    send(stage_, MouseEvent::MOUSE_MOVE);
    EXPECT_EQ(window_->get_x(), s.windowX) << s.mouseX;
    EXPECT_EQ(window_->get_y(), s.windowY) << s.mouseY;
  }
  // No second drag while one runs.
  EXPECT_FALSE(bar_->_background->hasEventListener(MouseEvent::MOUSE_DOWN));
  send(stage_, MouseEvent::MOUSE_UP);
  EXPECT_TRUE(bar_->_background->hasEventListener(MouseEvent::MOUSE_DOWN));
  EXPECT_FALSE(stage_->hasEventListener(MouseEvent::MOUSE_MOVE));
  pointerAt(500, 5);
  send(stage_, MouseEvent::MOUSE_MOVE);
  EXPECT_EQ(window_->get_x(), 100);
  // The next press takes new start values.
  send(bar_->_background, MouseEvent::MOUSE_DOWN);
  EXPECT_EQ(bar_->_mouseStartX, 500);
  send(stage_, MouseEvent::MOUSE_UP);
}

TEST_F(WindowBarTest, ExitEndsTheProcessWithZero) {
  int code = -1;
  platform::setExitHook([&](int c) { code = c; });
  testing_support::click(bar_->_exitButton);
  platform::setExitHook(nullptr);
  EXPECT_EQ(code, 0);
}

TEST_F(WindowBarTest, MinimiseAndMaximise) {
  window_->set_minimized(false);
  window_->set_maximized(false);
  int ups = 0;
  bar_->_minimizeButton->addEventListener(MouseEvent::MOUSE_UP, [&](const openfl::events::EventPtr&) { ++ups; });
  testing_support::click(bar_->_minimizeButton);
  // The press's own release, then the one the bar sends.
  EXPECT_EQ(ups, 2);
  EXPECT_TRUE(window_->get_minimized());
  window_->set_minimized(false);

  testing_support::click(bar_->_maximizeButton);
  EXPECT_TRUE(window_->get_maximized());
  testing_support::click(bar_->_maximizeButton);
  EXPECT_FALSE(window_->get_maximized());
}

TEST_F(WindowBarTest, TitleAndBackground) {
  EXPECT_EQ(bar_->set_title(std::string("Launcher")), "Launcher");
  EXPECT_EQ(bar_->_titleText->get_text(), "Launcher");
  EXPECT_TRUE(bar_->set_backgroundEnabled(true));
  EXPECT_EQ(bar_->_background->get_alpha(), 1);
  bar_->set_backgroundEnabled(false);
  EXPECT_EQ(bar_->_background->get_alpha(), 0);

  runtime::Dynamic byName(bar_);
  runtime::Reflect::setProperty(byName, "title", "Solvara");
  EXPECT_EQ(runtime::Reflect::getProperty(byName, "title"), runtime::Dynamic("Solvara"));
  runtime::Reflect::setProperty(byName, "backgroundEnabled", true);
  EXPECT_EQ(runtime::Reflect::getProperty(byName, "backgroundEnabled"), runtime::Dynamic(true));
}

}  // namespace
