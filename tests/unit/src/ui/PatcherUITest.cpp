// The self-update view on its 400 by 64 stage.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "feathers/themes/steel/DefaultSteelTheme.h"
#include "ui/PatcherUI.h"

using feathers::themes::steel::DefaultSteelTheme;

namespace {

// The 0x353535 stage colour lets the progress test check that nothing is drawn beside the bar.
std::shared_ptr<ui::PatcherUI> makeView() {
  auto stage = testing_support::rootStage(400, 64);
  stage->set_color(0x353535);
  return ui::PatcherUI::__new(stage);
}

// The bar and both labels span 400 − 2 × 12 = 376 from x 12. The bar runs from y 24 to 40, the
// title is above it at y 2 and the status line is below it at y 42.
TEST(PatcherUI, ThreeChildrenInOrderWithTheirPlaces) {
  auto view = makeView();
  auto stage = view->get_stage();
  ASSERT_TRUE(stage);
  EXPECT_EQ(view->get_x(), 0);
  EXPECT_EQ(view->get_y(), 0);
  ASSERT_EQ(view->get_numChildren(), 3);
  EXPECT_EQ(view->getChildAt(0), view->_progressBar);
  EXPECT_EQ(view->getChildAt(1), view->_labelA);
  EXPECT_EQ(view->getChildAt(2), view->_labelB);

  struct Place {
    openfl::display::DisplayObjectPtr child;
    double x, y, width;
  };
  for (auto p :
       {Place{view->_progressBar, 12, 24, 376}, Place{view->_labelA, 12, 2, 376}, Place{view->_labelB, 12, 42, 376}}) {
    EXPECT_EQ(p.child->get_x(), p.x);
    EXPECT_EQ(p.child->get_y(), p.y);
    EXPECT_EQ(p.child->get_width(), p.width);
  }
  EXPECT_EQ(view->_progressBar->get_height(), 16);
  EXPECT_EQ(view->_progressBar->get_value(), 0);
  EXPECT_EQ(view->_progressBar->get_minimum(), 0);
  EXPECT_EQ(view->_progressBar->get_maximum(), 100);

  EXPECT_EQ(view->_labelA->get_text(), "Patching Launcher");
  EXPECT_EQ(view->_labelB->get_text(), "Downloading");
  const auto& a = view->_labelA->__textField()->__format();
  const auto& b = view->_labelB->__textField()->__format();
  EXPECT_EQ(a.font, "_sans");
  EXPECT_EQ(a.size, 14);
  EXPECT_EQ(a.color, 0xFFFFFFu);
  EXPECT_EQ(a.align, "center");
  // The status line's format is a copy: its size changed alone.
  EXPECT_NE(view->_labelA->get_textFormat(), view->_labelB->get_textFormat());
  EXPECT_EQ(b.size, 12);
  EXPECT_EQ(b.align, "center");
  // The larger font makes the title label taller.
  EXPECT_GT(view->_labelA->get_height(), view->_labelB->get_height());
}

TEST(PatcherUI, TheBarShowsTheProgress) {
  auto view = makeView();
  auto stage = view->get_stage();
  struct Case {
    double percent;
    const char* file;
    // Along the bar's middle row: x where the fill must show, x where the track must.
    std::vector<int> fill, track;
  };
  // The bar spans x 12 to 388, and y 32 is its middle row. At 50 the fill ends near 12 + 188 =
  // 200, so the samples 190 and 210 stay clear of that edge.
  const Case cases[] = {
      {0, "patcher-0.png", {}, {14, 200, 386}},
      {50, "patcher-50.png", {14, 190}, {210, 386}},
      {100, "patcher-100.png", {14, 200, 386}, {}},
      {150, "patcher-150.png", {14, 386}, {}},  // stored as given, drawn full
  };
  for (const auto& c : cases) {
    view->setProgress(c.percent);
    // The value is stored unclamped, 150 included.
    EXPECT_EQ(view->_progressBar->get_value(), c.percent);
    testing_support::Picture picture(*stage);
    picture.save(c.file);
    for (int x : c.fill)
      EXPECT_EQ(picture.rgb(x, 32), DefaultSteelTheme::PROGRESS_FILL_COLOR) << c.percent << " at " << x;
    for (int x : c.track)
      EXPECT_EQ(picture.rgb(x, 32), DefaultSteelTheme::PROGRESS_TRACK_COLOR) << c.percent << " at " << x;
    // Outside the bar: the stage colour.
    EXPECT_EQ(picture.rgb(5, 32), 0x353535u);
    EXPECT_EQ(picture.rgb(394, 32), 0x353535u);
  }
}

}  // namespace
