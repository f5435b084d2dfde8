// A scroll rectangle: the window onto an object's content that the renderer
// clips to, that hit tests keep to, and that moves the content's
// coordinates.
#include <gtest/gtest.h>

#include <cairo.h>

#include <string>
#include <vector>

#include "native/Renderer.h"
#include "openfl/display/Shape.h"
#include "openfl/display/Sprite.h"
#include "openfl/display/Stage.h"
#include "openfl/events/MouseEvent.h"

using namespace openfl::display;
using openfl::events::EventPtr;
using openfl::events::MouseEvent;
using openfl::geom::Rectangle;

namespace {

constexpr std::uint32_t kBackground = 0x202020;

std::shared_ptr<Sprite> block(const std::string& name, double y, std::uint32_t color) {
  auto s = Sprite::__new();
  s->name = name;
  s->get_graphics().beginFill(color);
  s->get_graphics().drawRect(0, 0, 50, 20);
  s->set_y(y);
  return s;
}

// A 50-wide column of four 20-high blocks (red, green, blue, white) at
// (10, 10) of the stage, seen through a 50 by 30 window scrolled down by 15.
struct Column {
  StagePtr stage = Stage::__new();
  std::shared_ptr<Sprite> column = Sprite::__new();
  std::vector<std::shared_ptr<Sprite>> blocks;
  Column() {
    stage->set_color(kBackground);
    const std::uint32_t colors[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (int i = 0; i < 4; ++i) blocks.push_back(block("b" + std::to_string(i), 20.0 * i, colors[i]));
    for (auto& b : blocks) column->addChild(b);
    column->set_x(10);
    column->set_y(10);
    column->set_scrollRect(Rectangle{0, 15, 50, 30});
    stage->addChild(column);
  }
};

std::uint32_t pixel(cairo_surface_t* s, int x, int y) {
  auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
}

TEST(ScrollRect, OnlyTheRectangleIsDrawnAndItsTopLeftShowsAtTheOrigin) {
  Column c;
  cairo_surface_t* img = kit::native::renderStageToSurface(*c.stage, 80, 60);
  struct Probe {
    const char* what;
    int x, y;
    std::uint32_t color;
  } probes[] = {
      {"above the window", 20, 5, kBackground},
      {"red's last 5 rows at the top", 20, 12, 0xFF0000},
      {"green below it", 20, 20, 0x00FF00},
      {"blue's first 5 rows at the bottom", 20, 38, 0x0000FF},
      {"below the window: blue is cut", 20, 41, kBackground},
      {"white is never drawn", 20, 50, kBackground},
      {"right of the window", 65, 20, kBackground},
  };
  for (auto& p : probes) EXPECT_EQ(pixel(img, p.x, p.y), p.color) << p.what;
  cairo_surface_destroy(img);

  // Scrolled back to the top, the window shows red and half of green.
  c.column->set_scrollRect(Rectangle{0, 0, 50, 30});
  img = kit::native::renderStageToSurface(*c.stage, 80, 60);
  EXPECT_EQ(pixel(img, 20, 12), 0xFF0000u);
  EXPECT_EQ(pixel(img, 20, 38), 0x00FF00u);
  EXPECT_EQ(pixel(img, 20, 41), kBackground);
  cairo_surface_destroy(img);
}

TEST(ScrollRect, SizeAndCoordinatesFollowTheWindow) {
  Column c;
  // The object is as big as its window, not as its content.
  EXPECT_EQ(c.column->get_width(), 50);
  EXPECT_EQ(c.column->get_height(), 30);
  // Blue starts at content y 40: 25 below the window's top, 35 on the stage.
  auto blueTop = c.blocks[2]->localToGlobal({0, 0});
  EXPECT_EQ(blueTop.x, 10);
  EXPECT_EQ(blueTop.y, 35);
  auto back = c.blocks[2]->globalToLocal({10, 35});
  EXPECT_EQ(back.x, 0);
  EXPECT_EQ(back.y, 0);
  // A parent measures the window only: 30 high from the column's y 10.
  auto parent = Sprite::__new();
  parent->addChild(c.column);
  EXPECT_EQ(parent->__getLocalBounds().bottom(), 40);
  // Without the window everything counts again.
  c.column->set_scrollRect(std::nullopt);
  EXPECT_EQ(c.column->get_height(), 80);
}

TEST(ScrollRect, HitTestsKeepToTheWindow) {
  Column c;
  // Something under the column, where the clipped blocks would lie.
  auto under = block("under", 0, 0x808080);
  under->set_x(10);
  under->set_y(40);
  under->set_height(60);
  c.stage->addChildAt(under, 0);
  struct Case {
    double x, y;
    const char* hit;
  } cases[] = {
      {20, 12, "b0"},     // red's visible rows
      {20, 20, "b1"},     // green
      {20, 38, "b2"},     // blue's visible rows
      {20, 45, "under"},  // blue's clipped rows and white do not take the pointer
      {20, 70, "under"},
      {20, 5, "stage"},   // red's clipped rows above the window
  };
  for (auto& k : cases) {
    auto t = c.stage->__hitTestInteractive(k.x, k.y);
    std::string name = t == c.stage ? "stage" : t->name.value_or("?");
    EXPECT_EQ(name, k.hit) << k.x << "," << k.y;
  }
  EXPECT_TRUE(c.column->__hitTest(20, 38));
  EXPECT_FALSE(c.column->__hitTest(20, 45));
}

TEST(ScrollRect, TheWheelGoesToWhatIsUnderThePointerAndBubbles) {
  Column c;
  std::vector<std::string> heard;
  c.column->addEventListener(MouseEvent::MOUSE_WHEEL, [&](const EventPtr& e) {
    auto m = std::dynamic_pointer_cast<MouseEvent>(e);
    auto target = std::dynamic_pointer_cast<DisplayObject>(e->target);
    heard.push_back(target->name.value_or("?") + " " + std::to_string(m->delta));
  });
  c.stage->__onMouseMove(20, 20);
  c.stage->__onMouseWheel(-2);
  c.stage->__onMouseMove(20, 38);
  c.stage->__onMouseWheel(1);
  c.stage->__onMouseWheel(0);  // nothing turned, nothing sent
  c.stage->__onMouseMove(20, 45);
  c.stage->__onMouseWheel(1);  // outside the window: not the column's
  EXPECT_EQ(heard, (std::vector<std::string>{"b1 -2", "b2 1"}));
}

}  // namespace
