// The bar keeps its value as given and draws the fill clamped to its range.
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "feathers/controls/HProgressBar.h"
#include "feathers/skins/RectangleSkin.h"

using feathers::controls::HProgressBar;
using feathers::graphics::FillStyle;
using feathers::skins::RectangleSkin;

namespace {

struct Case {
  double value, minimum, maximum;
  double fillWidth;  // of a bar 200 wide
};

// Test names and failure messages show the case's numbers.
void PrintTo(const Case& c, std::ostream* os) {
  *os << "value " << c.value << " in " << c.minimum << ".." << c.maximum;
}

class HProgressBarFill : public ::testing::TestWithParam<Case> {};

TEST_P(HProgressBarFill, StoresTheValueAndClampsOnlyTheFill) {
  testing_support::registerClassesOnce();
  const auto& c = GetParam();
  auto fill = RectangleSkin::__new(FillStyle::SolidColor(0x00CC33));
  auto bar = HProgressBar::__new(0, c.minimum, c.maximum);
  bar->set_width(200);
  bar->set_height(10);
  bar->set_fillSkin(fill);
  bar->set_value(c.value);
  EXPECT_EQ(bar->get_value(), c.value);
  EXPECT_EQ(fill->get_visible(), c.fillWidth > 0);
  if (c.fillWidth > 0) {
    EXPECT_DOUBLE_EQ(fill->get_width(), c.fillWidth);
    EXPECT_DOUBLE_EQ(fill->get_height(), 10);
  }
}

INSTANTIATE_TEST_SUITE_P(Values, HProgressBarFill,
                         ::testing::Values(Case{0, 0, 100, 0}, Case{25, 0, 100, 50}, Case{50, 0, 100, 100},
                                           Case{100, 0, 100, 200}, Case{150, 0, 100, 200}, Case{-5, 0, 100, 0},
                                           Case{0.5, 0, 1, 100}, Case{15, 10, 20, 100},
                                           // An empty range draws no fill rather than dividing by zero.
                                           Case{5, 5, 5, 0}));

TEST(HProgressBar, ConstructorDefaultsAndChangeListener) {
  testing_support::registerClassesOnce();
  int changes = 0;
  openfl::events::Listener onChange = [&](const openfl::events::EventPtr& e) {
    EXPECT_EQ(e->type, "change");
    ++changes;
  };
  auto bar = HProgressBar::__new(0, 0, 1, onChange);
  EXPECT_EQ(bar->get_value(), 0);
  EXPECT_EQ(bar->get_minimum(), 0);
  EXPECT_EQ(bar->get_maximum(), 1);

  EXPECT_EQ(bar->set_value(0.25), 0.25);
  EXPECT_EQ(changes, 1);
  bar->set_value(0.25);  // the same value: no change
  EXPECT_EQ(changes, 1);
  bar->set_value(7);  // outside the range: still stored and announced
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(bar->get_value(), 7);
  bar->set_maximum(100);  // the range is no value change
  EXPECT_EQ(changes, 2);
}

TEST(HProgressBar, ThemeSkinsUnlessSetAndNullMeansNone) {
  testing_support::registerClassesOnce();
  auto themed = HProgressBar::__new(0.5);
  themed->set_width(100);
  // The theme's track and fill.
  EXPECT_EQ(themed->get_numChildren(), 2);

  auto plain = HProgressBar::__new(0.5);
  plain->set_backgroundSkin(nullptr);
  plain->set_width(100);
  EXPECT_EQ(plain->get_numChildren(), 1);  // only the theme's fill
}

}  // namespace
