// A list with a height clips its rows, scrolls by whole rows under the
// wheel, shows a thin indicator while its rows are taller than it, and
// brings a row selected by index into view.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "feathers/controls/ListView.h"
#include "feathers/controls/dataRenderers/LayoutGroupItemRenderer.h"
#include "feathers/data/ArrayCollection.h"
#include "feathers/graphics/FillStyle.h"
#include "feathers/skins/RectangleSkin.h"
#include "feathers/themes/steel/DefaultSteelTheme.h"
#include "feathers/utils/DisplayObjectRecycler.h"

using feathers::controls::ListView;
using feathers::controls::dataRenderers::LayoutGroupItemRenderer;
using feathers::themes::steel::DefaultSteelTheme;

namespace {

constexpr std::uint32_t kStage = 0x202020;
constexpr int kRows = 10, kRowHeight = 20;
constexpr double kListX = 10, kListY = 10, kWidth = 100, kHeight = 50;

std::uint32_t rowColor(int i) { return 0x400000u + 0x1000u * static_cast<std::uint32_t>(i) + 0x10u * i; }

// Ten rows of 20 pixels, each a colour of its own, in a list 100 by 50 at
// (10, 10): two and a half rows show.
struct ScrollingList : ::testing::Test {
  openfl::display::StagePtr stage = testing_support::rootStage(200, 120);
  std::shared_ptr<ListView> list;
  void SetUp() override {
    stage->set_color(kStage);
    auto items = std::make_shared<feathers::data::ArrayCollection>();
    for (int i = 0; i < kRows; ++i) items->add(runtime::Dynamic(i));
    list = ListView::__new(items);
    int made = 0;
    list->set_itemRendererRecycler(feathers::utils::DisplayObjectRecycler::withFunction(
        [made]() mutable -> openfl::display::DisplayObjectPtr {
          auto row = LayoutGroupItemRenderer::__new();
          row->set_backgroundSkin(
              feathers::skins::RectangleSkin::__new(feathers::graphics::FillStyle::SolidColor(rowColor(made++))));
          row->set_height(kRowHeight);
          return row;
        }));
    list->set_width(kWidth);
    list->set_height(kHeight);
    list->set_x(kListX);
    list->set_y(kListY);
    stage->addChild(list);
  }
  // The colour at a point of the list, in the list's own frame.
  std::uint32_t at(double x, double y) {
    testing_support::Picture p(*stage);
    return p.rgb(static_cast<int>(kListX + x), static_cast<int>(kListY + y));
  }
  void wheel(int delta) {
    stage->__onMouseMove(kListX + 20, kListY + 20);
    stage->__onMouseWheel(delta);
  }
};

TEST_F(ScrollingList, RowsAreClippedToTheListAndTakeNoPointerOutsideIt) {
  EXPECT_EQ(list->get_height(), kHeight);
  EXPECT_EQ(list->get_maxScrollY(), kRows * kRowHeight - kHeight);
  EXPECT_EQ(at(20, 5), rowColor(0));
  EXPECT_EQ(at(20, 45), rowColor(2));
  EXPECT_EQ(at(20, 55), kStage);  // row 2's lower half and every later row are cut
  EXPECT_EQ(at(20, 100), kStage);
  testing_support::Picture(*stage).save("list-clipped.png");

  // A press below the list lands on the stage, not on row 3.
  EXPECT_EQ(stage->__hitTestInteractive(kListX + 20, kListY + 65), stage);
  EXPECT_EQ(stage->__hitTestInteractive(kListX + 20, kListY + 25), list->__rowAt(1));
}

TEST_F(ScrollingList, TheWheelScrollsByWholeRowsWithinTheRows) {
  struct Step {
    int delta;
    double scrollY;
  } steps[] = {
      {-1, 20}, {-2, 60}, {1, 40},
      {-10, 150},  // the bottom: the last row's lower edge at the list's
      {1, 140},    // back to a row's top
      {10, 0},     // and no further than the first row
  };
  for (auto& s : steps) {
    wheel(s.delta);
    EXPECT_EQ(list->get_scrollY(), s.scrollY) << s.delta;
  }
  wheel(-3);
  // Row 3 is at the top now, drawn and hit there.
  EXPECT_EQ(at(20, 5), rowColor(3));
  EXPECT_EQ(at(20, 45), rowColor(5));
  EXPECT_EQ(stage->__hitTestInteractive(kListX + 20, kListY + 5), list->__rowAt(3));
  testing_support::Picture(*stage).save("list-scrolled.png");
}

TEST_F(ScrollingList, AThinIndicatorShowsWhereTheViewIs) {
  auto indicator = list->__scrollIndicator();
  ASSERT_TRUE(indicator->get_visible());
  const double w = DefaultSteelTheme::SCROLL_INDICATOR_WIDTH;
  const double h = kHeight * kHeight / (kRows * kRowHeight);  // 12.5: the view's share of the rows
  EXPECT_EQ(indicator->get_width(), w);
  EXPECT_EQ(indicator->get_height(), h);
  EXPECT_EQ(at(kWidth - 1, 2), DefaultSteelTheme::SCROLL_INDICATOR_COLOR);
  EXPECT_EQ(at(kWidth - w - 1, 2), rowColor(0));
  EXPECT_EQ(at(kWidth - 1, 20), rowColor(1));

  // At the bottom the indicator ends at the list's lower edge.
  list->set_scrollY(list->get_maxScrollY());
  EXPECT_EQ(at(kWidth - 1, kHeight - 2), DefaultSteelTheme::SCROLL_INDICATOR_COLOR);
  EXPECT_EQ(at(kWidth - 1, kHeight - h - 2), rowColor(9));

  // Rows that fit show no indicator.
  list->set_height(kRows * kRowHeight);
  EXPECT_FALSE(indicator->get_visible());
  EXPECT_EQ(list->get_scrollY(), 0);
  EXPECT_EQ(at(kWidth - 1, 2), rowColor(0));
}

TEST_F(ScrollingList, ARowSelectedByIndexIsScrolledIntoView) {
  struct Case {
    int index;
    double scrollY;
  } cases[] = {
      {7, 110},  // below the view: its lower edge at the list's
      {6, 110},  // already whole in view: nothing moves
      {1, 20},   // above: its top at the list's
      {0, 0},
      {-1, 0},
  };
  for (auto& c : cases) {
    list->set_selectedIndex(c.index);
    EXPECT_EQ(list->get_scrollY(), c.scrollY) << c.index;
  }
  // Selecting the selected row again brings it back after a scroll.
  list->set_selectedIndex(9);
  wheel(10);
  list->set_selectedIndex(9);
  EXPECT_EQ(list->get_scrollY(), 150);
}

TEST_F(ScrollingList, WithoutAHeightEveryRowShows) {
  auto items = std::make_shared<feathers::data::ArrayCollection>();
  for (int i = 0; i < 3; ++i) items->add(runtime::Dynamic(i));
  auto plain = ListView::__new(items);
  EXPECT_FALSE(plain->get_scrollRect().has_value());
  EXPECT_FALSE(plain->__scrollIndicator()->get_visible());
  EXPECT_EQ(plain->get_maxScrollY(), 0);
  EXPECT_GT(plain->get_height(), 0);
}

}  // namespace
