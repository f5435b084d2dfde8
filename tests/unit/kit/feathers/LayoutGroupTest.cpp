// Horizontal layout: padding, gap, vertical alignment, and the group's size.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "feathers/controls/LayoutGroup.h"
#include "feathers/layout/HorizontalLayout.h"
#include "feathers/skins/RectangleSkin.h"

using feathers::controls::LayoutGroup;
using feathers::layout::HorizontalLayout;
using feathers::skins::RectangleSkin;

namespace {

// A solid rectangle of exact size, so each child's measurements are known; its colour plays no
// part in the layout.
std::shared_ptr<RectangleSkin> box(double w, double h) {
  auto b = RectangleSkin::__new(feathers::graphics::FillStyle::SolidColor(0xFF0000));
  b->set_width(w);
  b->set_height(h);
  return b;
}

TEST(LayoutGroup, PlacesChildrenSideBySide) {
  testing_support::registerClassesOnce();
  auto group = LayoutGroup::__new();
  auto layout = std::make_shared<HorizontalLayout>();
  layout->gap = 6;
  layout->paddingTop = 4;
  layout->paddingBottom = 4;
  layout->paddingLeft = 6;
  layout->paddingRight = 6;
  layout->verticalAlign = HorizontalLayout::MIDDLE;
  group->set_layout(layout);
  auto a = box(10, 20), b = box(30, 10);
  group->addChild(a);
  group->addChild(b);
  // With padding 6 and 4 and gap 6, a sits at (6, 4) and b at x = 6 + 10 + 6 = 22; MIDDLE centres
  // b's height of 10 in the 20-pixel row, y = 4 + (20 - 10) / 2 = 9; the height is 4 + 20 + 4 =
  // 28.
  EXPECT_EQ(a->get_x(), 6);
  EXPECT_EQ(a->get_y(), 4);
  EXPECT_EQ(b->get_x(), 22);
  EXPECT_EQ(b->get_y(), 9);
  EXPECT_EQ(group->get_width(), 6 + 10 + 6 + 30 + 6);
  EXPECT_EQ(group->get_height(), 28);

  // A child that grows moves the ones after it; one that leaves frees its place.
  a->set_width(20);
  // Widening a to 20 moves b to 6 + 20 + 6 = 32 without any explicit layout call.
  EXPECT_EQ(b->get_x(), 32);
  group->removeChild(a);
  // b is now first, at paddingLeft 6, and the width shrinks to 6 + 30 + 6 = 42.
  EXPECT_EQ(b->get_x(), 6);
  EXPECT_EQ(group->get_width(), 42);
}

TEST(LayoutGroup, ScaledGroupReportsItsScaledWidth) {
  testing_support::registerClassesOnce();
  auto group = LayoutGroup::__new();
  group->set_layout(std::make_shared<HorizontalLayout>());
  for (int i = 0; i < 3; ++i) group->addChild(box(48, 38));
  group->set_scaleX(0.8);
  group->set_scaleY(0.8);
  // Three 48-wide boxes must measure 144, so this relies on the default layout adding no gap or
  // padding; the reported size includes the 0.8 scale.
  EXPECT_DOUBLE_EQ(group->get_width(), 144 * 0.8);
  EXPECT_DOUBLE_EQ(group->get_height(), 38 * 0.8);
}

}  // namespace
