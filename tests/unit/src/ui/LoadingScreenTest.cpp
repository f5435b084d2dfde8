// The embedded picture and fonts as the game-update view gets them.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "runtime/Reflect.h"
#include "ui/ElectrolizeFont.h"
#include "ui/LoadingScreen.h"
#include "ui/OpenSansFont.h"

namespace {

// The alpha is the top byte of the 32-bit ARGB pixel; for example, 0xFF202020 gives 255.
std::uint32_t alpha(const openfl::display::BitmapData& b, int x, int y) { return b.getPixel32(x, y) >> 24; }

// The requested width and height are ignored. Zero, small and oversized requests all give the
// 1412x835 transparent picture.
TEST(LoadingScreen, HasThePicturesOwnSizeWhateverItIsAskedFor) {
  testing_support::registerClassesOnce();
  for (auto [w, h] : {std::pair{0, 0}, std::pair{10, 20}, std::pair{4000, 4000}}) {
    auto picture = ui::LoadingScreen::__new(w, h);
    EXPECT_EQ(picture->get_width(), 1412);
    EXPECT_EQ(picture->get_height(), 835);
    EXPECT_TRUE(picture->get_transparent());
  }
}

// Two probes on row 766 must be fully clear, and the rest must be fully opaque.
TEST(LoadingScreen, KeepsTheSlotClearAndThePlatesOpaque) {
  testing_support::registerClassesOnce();
  auto picture = ui::LoadingScreen::__new(0, 0);
  struct Probe {
    int x, y;
    std::uint32_t alpha;
  };
  for (auto p : {Probe{300, 766, 0}, Probe{1200, 766, 0}, Probe{715, 770, 255}, Probe{700, 240, 255},
                 Probe{715, 757, 255}})
    EXPECT_EQ(alpha(*picture, p.x, p.y), p.alpha) << p.x << "," << p.y;
  // The status plate is near black.
  EXPECT_LT(picture->getPixel32(700, 240) & 0xFFFFFF, 0x202020u);
  // Every pixel of rows 0 through 20, across the full width, must be clear.
  for (int y = 0; y <= 20; ++y)
    for (int x = 0; x < 1412; ++x) ASSERT_EQ(alpha(*picture, x, y), 0u) << x << "," << y;
}

// Pointing the static resourceName at a name with no asset behind it gives a 0x0 picture. The
// static outlives this test, so __boot is called to put it back; after that, new pictures have the
// full width again.
TEST(LoadingScreen, MissingResourceLeavesItEmpty) {
  testing_support::registerClassesOnce();
  auto cls = runtime::Type::resolveClass("ui.LoadingScreen");
  runtime::Reflect::setStatic(cls, "resourceName", "__ASSET__:bitmap_ui_loadingscreen");
  auto picture = ui::LoadingScreen::__new(0, 0);
  EXPECT_EQ(picture->get_width(), 0);
  EXPECT_EQ(picture->get_height(), 0);
  ui::LoadingScreen::__boot();
  EXPECT_EQ(ui::LoadingScreen::__new(0, 0)->get_width(), 1412);
}

// The font names come from the embedded font data. Creating a font by name with unrelated
// arguments (1, "x") still gives the Electrolize font.
TEST(Fonts, TakeTheirNamesFromTheFontData) {
  testing_support::registerClassesOnce();
  EXPECT_EQ(ui::OpenSansFont::__new()->fontName, "Open Sans");
  EXPECT_EQ(ui::ElectrolizeFont::__new()->fontName, "Electrolize");
  auto byName = runtime::Type::createInstance(runtime::Type::resolveClass("ui.ElectrolizeFont"), {1, "x"});
  EXPECT_EQ(byName.as<openfl::text::Font>()->fontName, "Electrolize");
}

}  // namespace
