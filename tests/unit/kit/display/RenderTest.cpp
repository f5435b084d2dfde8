// What a stage looks like: shapes, a bitmap and text fields drawn to a PNG,
// checked by probing pixels.
#include <gtest/gtest.h>

#include <filesystem>

#include "lime/graphics/Image.h"
#include "native/Renderer.h"
#include "openfl/display/Bitmap.h"
#include "openfl/display/Shape.h"
#include "openfl/display/Sprite.h"
#include "openfl/display/Stage.h"
#include "openfl/text/Font.h"
#include "openfl/text/TextField.h"
#include "runtime/Resources.h"
#include "openfl/utils/Assets.h"

using namespace openfl::display;
using openfl::text::TextField;
using openfl::text::TextFormat;

namespace {

// Rendered images are written under the build directory and kept after the test.
const std::string kOut = std::string(SNS_BUILD_DIR) + "/test-output/render";
// An RGB value without an alpha byte, matching what `rgb` returns.
constexpr std::uint32_t kBackground = 0x202020;

// The rectangle is drawn at the local origin and placed through x and y, so the shape's own
// position decides where it lands.
std::shared_ptr<Shape> rect(double x, double y, double w, double h, std::uint32_t color, double alpha = 1) {
  auto s = Shape::__new();
  s->get_graphics().beginFill(color, alpha);
  s->get_graphics().drawRect(0, 0, w, h);
  s->set_x(x);
  s->set_y(y);
  return s;
}

// A non-selectable white `_sans` field of the given box and alignment.
std::shared_ptr<TextField> text(double x, double y, double w, double h, const std::string& s, const std::string& align,
                                double size = 20) {
  auto t = TextField::__new();
  auto f = std::make_shared<TextFormat>(std::string("_sans"), size, 0xFFFFFFu);
  f->align = align;
  t->set_defaultTextFormat(f);
  t->set_text(s);
  t->set_x(x);
  t->set_y(y);
  t->set_width(w);
  t->set_height(h);
  t->selectable = false;
  return t;
}

// Renders to a file and decodes it again, so the PNG reader is exercised too. A failed render is
// recorded, but the read is still attempted.
lime::graphics::ImagePtr render(const StagePtr& stage, const std::string& name, int w, int h) {
  std::filesystem::create_directories(kOut);
  std::string path = kOut + "/" + name + ".png";
  EXPECT_TRUE(kit::native::renderStageToPng(stage, path, w, h));
  return lime::graphics::Image::fromFile(path);
}

// Row-major index with the alpha byte dropped. For example, (3,2) in a 320-wide image is index
// 643. Callers must stay inside the image.
std::uint32_t rgb(const lime::graphics::ImagePtr& img, int x, int y) {
  return img->pixels[static_cast<std::size_t>(y) * img->width + x] & 0xFFFFFF;
}

// All three channels must exceed 128, so 0x808080 does not count as bright.
bool bright(const lime::graphics::ImagePtr& img, int x, int y) {
  std::uint32_t p = rgb(img, x, y);
  return ((p >> 16) & 255) > 128 && ((p >> 8) & 255) > 128 && (p & 255) > 128;
}

// Bright pixels within rows [y0, y1): their count and horizontal extent.
struct Ink {
  // The starting extremes let the first bright pixel set both bounds. A count of 0 leaves them as
  // they are.
  int count = 0, minX = 1 << 30, maxX = -1;
};
Ink inkIn(const lime::graphics::ImagePtr& img, int x0, int x1, int y0, int y1) {
  Ink ink;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (bright(img, x, y)) {
        ++ink.count;
        ink.minX = std::min(ink.minX, x);
        ink.maxX = std::max(ink.maxX, x);
      }
  return ink;
}

// Each of red, green and blue must be within `tolerance` on its own.
void expectNear(std::uint32_t got, std::uint32_t want, int tolerance = 2) {
  for (int shift : {16, 8, 0})
    EXPECT_NEAR(int((got >> shift) & 255), int((want >> shift) & 255), tolerance)
        << std::hex << "got 0x" << got << " want 0x" << want;
}

TEST(Render, ShapesAndBitmapsLandWhereTheTreeSays) {
  auto stage = Stage::__new();
  stage->set_color(kBackground);
  stage->addChild(rect(10, 10, 40, 30, 0xFF0000));
  stage->addChild(rect(60, 10, 40, 30, 0x00FF00, 0.5));
  auto scaled = Sprite::__new();
  scaled->addChild(rect(0, 0, 20, 15, 0x0000FF));
  scaled->set_x(110);
  scaled->set_y(10);
  scaled->set_scaleX(2);
  scaled->set_scaleY(2);
  stage->addChild(scaled);
  auto hidden = rect(160, 10, 40, 30, 0xFFFF00);
  hidden->set_visible(false);
  stage->addChild(hidden);
  auto round = Shape::__new();
  round->get_graphics().beginFill(0xFFFFFF);
  round->get_graphics().drawRoundRect(210, 10, 60, 30, 20, 20);
  stage->addChild(round);
  auto faded = Sprite::__new();
  faded->get_graphics().beginFill(0xFFFFFF);
  faded->get_graphics().drawRect(280, 10, 30, 30);
  faded->set_alpha(0.5);
  stage->addChild(faded);
  auto outlined = Shape::__new();
  outlined->get_graphics().lineStyle(2, 0xFFFFFF);
  outlined->get_graphics().drawRect(230, 60, 40, 40);
  stage->addChild(outlined);

  // The root is set only for this one load and then cleared.
  openfl::utils::Assets::__setRootDirectory(std::string(SNS_FIXTURES_DIR) + "/display");
  auto probe = openfl::utils::Assets::getBitmapData("img/probe.png");
  openfl::utils::Assets::__setRootDirectory(std::nullopt);
  auto bitmap = Bitmap::__new(probe);
  bitmap->set_x(10);
  bitmap->set_y(60);
  bitmap->set_scaleX(10);
  bitmap->set_scaleY(10);
  stage->addChild(bitmap);

  // Scaled blue covers x 110 to 150 and y 10 to 40. The 4x3 probe at scale 10 covers x 10 to 50
  // and y 60 to 90. Half green over 0x202020 gives about 0x10 red and 0.5*255+16 ≈ 0x90 green.
  // Half white gives about 0x8F. The outline is centred on x 230, where the probe lies.
  auto img = render(stage, "shapes", 320, 120);
  ASSERT_NE(img, nullptr);
  struct Probe {
    const char* what;
    int x, y;
    std::uint32_t color;
  };
  const Probe probes[] = {
      {"background", 5, 5, kBackground},
      {"red rect", 15, 15, 0xFF0000},
      {"red rect edge inside", 49, 39, 0xFF0000},
      {"past red rect", 51, 41, kBackground},
      {"half green over background", 70, 20, 0x109010},
      {"scaled blue child", 145, 35, 0x0000FF},
      {"past scaled child", 151, 20, kBackground},
      {"invisible shape", 180, 20, kBackground},
      {"round rect middle", 240, 25, 0xFFFFFF},
      {"round rect corner cut", 211, 11, kBackground},
      {"half white sprite", 295, 25, 0x8F8F8F},
      {"outline", 230, 80, 0xFFFFFF},
      {"inside outline", 250, 80, kBackground},
      {"bitmap red half", 15, 65, 0xFF0000},
      {"bitmap half blue", 35, 85, 0x101090},
      {"past bitmap", 55, 65, kBackground},
  };
  for (auto& p : probes) {
    SCOPED_TRACE(p.what);
    expectNear(rgb(img, p.x, p.y), p.color, 3);
  }
}

TEST(Render, TextIsDrawnInsideItsBoxWithItsAlignment) {
  auto stage = Stage::__new();
  stage->set_color(0x000000);
  // Three boxes 300 wide at x 10, one per alignment, 40 pixels apart.
  const std::string aligns[] = {"left", "center", "right"};
  for (int i = 0; i < 3; ++i) stage->addChild(text(10, 10 + 40 * i, 300, 30, "Hello", aligns[i]));
  // A text longer than its box is cut at the box.
  stage->addChild(text(10, 130, 60, 20, "WWWWWWWWWWWW", "left", 16));
  auto img = render(stage, "text", 320, 160);
  ASSERT_NE(img, nullptr);

  // The three alignment rows are the box heights 10 to 40, 50 to 80 and 90 to 120.
  Ink left = inkIn(img, 0, 320, 10, 40), center = inkIn(img, 0, 320, 50, 80), right = inkIn(img, 0, 320, 90, 120);
  for (auto* ink : {&left, &center, &right}) EXPECT_GT(ink->count, 50);
  // Left text starts 2 pixels past the box's x of 10. Centred text is centred on 10 + 300/2 = 160.
  // Right text ends by 310 - 2 = 308.
  EXPECT_GE(left.minX, 12);  // the 2-pixel gutter
  EXPECT_LE(left.minX, 16);
  EXPECT_NEAR((center.minX + center.maxX) / 2.0, 160, 3);
  EXPECT_LE(right.maxX, 308);
  EXPECT_GE(right.maxX, 303);
  // Each alignment shows the same word, just moved.
  EXPECT_NEAR(right.maxX - right.minX, left.maxX - left.minX, 1);

  // Nothing outside the boxes: between them and beyond the cut one.
  EXPECT_EQ(inkIn(img, 0, 320, 40, 50).count, 0);
  EXPECT_EQ(inkIn(img, 0, 320, 80, 90).count, 0);
  Ink cut = inkIn(img, 0, 320, 130, 150);
  // Twelve W at size 16 exceed the 60-wide box, so the ink must stop before 10 + 60 = 70.
  EXPECT_GT(cut.count, 20);
  EXPECT_LT(cut.maxX, 70);
  EXPECT_EQ(inkIn(img, 0, 320, 150, 160).count, 0);
}

// The font is built from resource bytes and registered, so a format that names "Electrolize" draws
// with that data.
TEST(Render, RegisteredFontsDrawFromTheirOwnData) {
  auto font = std::make_shared<openfl::text::Font>();
  font->__fromBytes(runtime::Resources::getBytes("LIME_font_ui_ElectrolizeFont"));
  openfl::text::Font::registerFont(font);
  auto stage = Stage::__new();
  stage->set_color(0x000000);
  // The field is first given `_sans` by the helper, then its default format is replaced with one
  // that names only Electrolize.
  auto electrolize = text(0, 0, 160, 32, "100", "right");
  auto f = std::make_shared<TextFormat>(std::string("Electrolize"));
  electrolize->set_defaultTextFormat(f);
  stage->addChild(electrolize);
  auto sans = text(0, 32, 160, 32, "100", "right");
  stage->addChild(sans);
  auto img = render(stage, "fonts", 160, 64);
  ASSERT_NE(img, nullptr);
  Ink a = inkIn(img, 0, 160, 0, 32), b = inkIn(img, 0, 160, 32, 64);
  EXPECT_GT(a.count, 20);
  EXPECT_GT(b.count, 20);
  // Both rows show "100" right-aligned. A different width shows that the registered face was
  // really used.
  EXPECT_NE(a.maxX - a.minX, b.maxX - b.minX);  // another face, another width
}

TEST(Render, EmptyStageShowsItsColour) {
  auto stage = Stage::__new();
  stage->set_color(0x336699);
  auto img = render(stage, "empty", 8, 8);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->width, 8);
  // Zero tolerance: an empty stage must give exactly its colour.
  expectNear(rgb(img, 4, 4), 0x336699, 0);
}

}  // namespace
