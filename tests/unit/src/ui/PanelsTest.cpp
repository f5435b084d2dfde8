// The tab bar panel, the product list panel and the game page, laid out from
// the root stage's size.
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestFiles.h"
#include "UiTestSupport.h"
#include "feathers/controls/ToggleButton.h"
#include "feathers/controls/dataRenderers/LayoutGroupItemRenderer.h"
#include "openfl/display/Bitmap.h"
#include "openfl/filesystem/File.h"
#include "ui/GamePage.h"
#include "ui/SidePanel.h"
#include "ui/TopPanel.h"

using feathers::controls::ToggleButton;

namespace {

runtime::Dynamic product(std::initializer_list<std::pair<std::string, runtime::Dynamic>> fields) {
  return runtime::Dynamic(runtime::makeObject(fields));
}

// On a 900 by 600 stage, the divider lies under the 6-pixel-inset tab bar and spans the stage. The
// selected tab's text is white and the other's is 0xB7B7B7, and the test also checks how hover and
// click change those colours.
TEST(TopPanel, TabsAndDivider) {
  auto stage = testing_support::rootStage(900, 600);
  auto panel = ui::TopPanel::__new();
  openfl::Lib::current->addChild(panel);
  // The divider takes the stage's width when the panel is added.
  EXPECT_EQ(panel->_divider->get_y(), 46);
  EXPECT_EQ(panel->_divider->get_height(), 1);
  EXPECT_EQ(panel->_divider->get_width(), 900);
  EXPECT_EQ(panel->_tabBar->get_x(), 6);
  EXPECT_EQ(panel->_tabBar->get_y(), 6);
  ASSERT_EQ(panel->_tabBar->__tabCount(), 2);
  auto game = std::dynamic_pointer_cast<ToggleButton>(panel->_tabBar->__tabAt(0));
  auto news = std::dynamic_pointer_cast<ToggleButton>(panel->_tabBar->__tabAt(1));
  ASSERT_TRUE(game && news);
  EXPECT_EQ(game->get_text(), "Game");
  EXPECT_TRUE(game->useHandCursor);
  EXPECT_EQ(panel->_tabBar->get_selectedIndex(), 0);
  EXPECT_EQ(game->__textField()->__format().color, 0xFFFFFFu);
  EXPECT_EQ(news->__textField()->__format().color, 0xB7B7B7u);
  // Hover alone brightens an unselected tab's text, before any click.
  testing_support::pointerOver(news);
  EXPECT_EQ(news->__textField()->__format().color, 0xFFFFFFu);
  // The pointer leaves after the click, so the white checked next comes from the selection, not
  // from the hover.
  testing_support::click(news);
  testing_support::pointerOut(news);
  EXPECT_EQ(panel->_tabBar->get_selectedIndex(), 1);
  EXPECT_EQ(news->__textField()->__format().color, 0xFFFFFFu);
  EXPECT_EQ(game->__textField()->__format().color, 0xB7B7B7u);

  // As drawn on a black stage: the brightest pixel of each tab's text.
  stage->set_color(0x000000);
  // Draws the stage fresh and scans every pixel of the tab's box from its global origin, keeping
  // the largest low (blue) byte. On black, grey text has blue equal to its level, so white text
  // gives 0xFF and 0xB7B7B7 text gives 0xB7.
  auto brightest = [&](const std::shared_ptr<ToggleButton>& tab) {
    testing_support::Picture picture(*stage);
    auto origin = tab->localToGlobal(openfl::geom::Point(0, 0));
    std::uint32_t best = 0;
    for (int y = 0; y < static_cast<int>(tab->get_height()); ++y)
      for (int x = 0; x < static_cast<int>(tab->get_width()); ++x)
        best = std::max(best, picture.rgb(static_cast<int>(origin.x) + x, static_cast<int>(origin.y) + y) & 0xFF);
    return best;
  };
  // The click moved the selection, so the drawn pixels must agree with the text formats checked
  // above.
  EXPECT_EQ(brightest(news), 0xFFu);
  EXPECT_EQ(brightest(game), 0xB7u);

  // The divider keeps its width until _resize.
  testing_support::rootWindow(1200, 600);
  // Adding the panel again does not lay it out. The divider stays 900 wide until _resize reads the
  // new width of 1200.
  openfl::Lib::current->addChild(panel);
  EXPECT_EQ(panel->_divider->get_width(), 900);
  panel->_resize();
  EXPECT_EQ(panel->_divider->get_width(), 1200);
}

// Points XDG_DATA_HOME at a temporary folder so the launch paths land under it. The 0x202020 stage
// colour lets the row tests tell an undrawn row background from a drawn one.
class SidePanelTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The storage folder lies in a temporary folder, not the user's.
    if (const char* old = std::getenv("XDG_DATA_HOME")) savedDataHome_ = old;
    ::setenv("XDG_DATA_HOME", dataHome_.path().c_str(), 1);
    stage_ = testing_support::rootStage(800, 700);
    stage_->set_color(0x202020);
    panel_ = ui::SidePanel::__new();
    openfl::Lib::current->addChild(panel_);
  }
  // Returns null when the list's row is not a LayoutGroupItemRenderer.
  std::shared_ptr<feathers::controls::dataRenderers::LayoutGroupItemRenderer> row(int i) {
    return std::dynamic_pointer_cast<feathers::controls::dataRenderers::LayoutGroupItemRenderer>(
        panel_->_productList->__rowAt(i));
  }
  // Unsets the variable when it was unset before, so later tests see the same environment.
  void TearDown() override {
    if (savedDataHome_)
      ::setenv("XDG_DATA_HOME", savedDataHome_->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
  }
  testing_support::TempDir dataHome_;
  std::optional<std::string> savedDataHome_;
  openfl::display::StagePtr stage_;
  std::shared_ptr<ui::SidePanel> panel_;
};

// The divider runs 700 − 78 = 622 high. The footer then sits at 622 − 36 − 16 = 570, and the list
// ends 6 above it at 564.
TEST_F(SidePanelTest, LayoutOnAStage700High) {
  EXPECT_EQ(panel_->get_y(), 46);
  EXPECT_EQ(panel_->_divider->get_x(), 200);
  EXPECT_EQ(panel_->_divider->get_width(), 1);
  EXPECT_EQ(panel_->_divider->get_height(), 622);
  // The divider is the tallest child, so the logo sits 16 above its end.
  EXPECT_DOUBLE_EQ(panel_->_footer->get_y(), 622 - panel_->_footer->get_height() - 16);
  EXPECT_DOUBLE_EQ(panel_->_productList->get_height(), panel_->_footer->get_y() - 6);
  // The footer is centred in the 200-wide column left of the divider, so its x is 100 − 48 = 52.
  EXPECT_DOUBLE_EQ(panel_->_footer->get_x() + panel_->_footer->get_width() / 2, 100);
  // The logo is 160 by 60, shown at 0.6.
  EXPECT_DOUBLE_EQ(panel_->_footer->get_width(), 96);
  EXPECT_DOUBLE_EQ(panel_->_footer->get_height(), 36);
  // The list fills the column between 6-pixel margins: 6 + 188 = 194, which ends before the
  // divider at 200.
  EXPECT_EQ(panel_->_productList->get_width(), 188);
  EXPECT_EQ(panel_->_productList->get_x(), 6);
}

// With no products, nothing is selected and the launch path is empty. Each launch path is the
// storage folder plus "/data/" plus the product's exe.
TEST_F(SidePanelTest, SelectionAndLaunchPath) {
  EXPECT_EQ(panel_->_productList->get_selectedIndex(), -1);
  EXPECT_EQ(panel_->getCurrentLaunchPath(), "");
  const std::string storage = dataHome_.folder() + "Orlune/SNS-Desktop";

  panel_->addProduct(product({{"text", "A"}, {"icon", "img/exit-icon.png"}, {"exe", "a.exe"}}));
  panel_->addProduct(product({{"text", "B"}, {"icon", "img/exit-icon.png"}, {"exe", "b.exe"}}));
  // The first addition selects the first product, so its exe gives the path at once.
  EXPECT_EQ(panel_->_productList->get_selectedIndex(), 0);
  EXPECT_EQ(panel_->getCurrentLaunchPath(), storage + "/data/a.exe");

  // Clicking a row changes the selection, and the launch path follows it.
  testing_support::click(row(1));
  EXPECT_EQ(panel_->_productList->get_selectedIndex(), 1);
  EXPECT_EQ(panel_->getCurrentLaunchPath(), storage + "/data/b.exe");

  // Every addition selects the first product again.
  panel_->addProduct(product({{"icon", "img/no-such-icon.png"}}));
  EXPECT_EQ(panel_->_productList->get_selectedIndex(), 0);
  testing_support::click(row(2));
  // The missing exe ends the path in "null".
  EXPECT_EQ(panel_->getCurrentLaunchPath(), storage + "/data/null");
}

TEST_F(SidePanelTest, RowsShowTextIconAndStateColours) {
  panel_->addProduct(product({{"text", "Solvara: Nebular Strife, the long product name"},
                              {"icon", "img/exit-icon.png"},
                              {"exe", "Solvara.exe"}}));
  // No text field shows "null"; a missing icon shows none and fails nothing.
  panel_->addProduct(product({{"icon", "img/no-such-icon.png"}, {"exe", "x.exe"}}));
  panel_->addProduct(product({{"text", "Third"}, {"icon", "img/minimize-icon.png"}}));
  // All three additions make rows, including the one whose icon file does not exist.
  ASSERT_EQ(panel_->_productList->__rowCount(), 3);

  // Looks up a row's label and bitmap by the child names "text" and "icon".
  auto label = [&](int i) {
    return std::dynamic_pointer_cast<feathers::controls::Label>(row(i)->getChildByName("text"));
  };
  auto icon = [&](int i) { return std::dynamic_pointer_cast<openfl::display::Bitmap>(row(i)->getChildByName("icon")); };
  EXPECT_EQ(label(1)->get_text(), "null");
  EXPECT_TRUE(icon(0)->get_bitmapData());
  EXPECT_TRUE(icon(2)->get_bitmapData());
  // The missing icon leaves an empty space of an icon's size, so the text
  // stands where the others' does.
  ASSERT_TRUE(icon(1)->get_bitmapData());
  EXPECT_EQ(icon(1)->get_width(), icon(0)->get_width());
  // The top-left pixel is fully transparent (0 in ARGB), so the placeholder draws nothing.
  EXPECT_EQ(icon(1)->get_bitmapData()->getPixel32(0, 0), 0u);
  EXPECT_EQ(label(1)->get_x(), label(0)->get_x());
  EXPECT_EQ(label(1)->get_x(), label(2)->get_x());
  // The long name wraps within 126 pixels.
  EXPECT_EQ(label(0)->get_width(), 126);
  // The wrapped name takes more lines, so its label is taller than the one-line "Third".
  EXPECT_GT(label(0)->get_height(), label(2)->get_height());

  // Row colours as drawn: at rest the selected row is 0x666666 and the
  // others show the stage; under the pointer 0x8B8B8B, or 0x666666 when selected.
  auto colourOf = [&](int i) {
    // The point (180, 2) lies near the right end and top of the 188-wide row, where the row's
    // background shows.
    auto p = row(i)->localToGlobal(openfl::geom::Point(180, 2));
    testing_support::Picture picture(*stage_);
    return picture.rgb(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  EXPECT_EQ(colourOf(0), 0x666666u);
  // An unselected row at rest draws no background, so the stage colour shows through.
  EXPECT_EQ(colourOf(2), 0x202020u);
  testing_support::pointerOver(row(2));
  EXPECT_EQ(colourOf(2), 0x8B8B8Bu);
  // The pointer leaves row 2 first, so only row 0 is under it next.
  testing_support::pointerOut(row(2));
  testing_support::pointerOver(row(0));
  // Selection wins over hover: a hovered selected row stays 0x666666.
  EXPECT_EQ(colourOf(0), 0x666666u);
  testing_support::pointerOver(row(2));
  // Leaves row 2 hovered in the saved picture.
  testing_support::Picture(*stage_).save("side-panel.png");
}

// Fixes the sizes of the play button, footer and version label, then calls _resize. This makes the
// positions depend only on the 1000 by 700 stage and these sizes.
class GamePageTest : public ::testing::Test {
protected:
  void SetUp() override {
    testing_support::rootStage(1000, 700);
    page_ = ui::GamePage::__new();
    openfl::Lib::current->addChild(page_);
    // The example's sizes.
    page_->_playButton->set_width(150);
    page_->_playButton->set_height(40);
    page_->_footer->set_width(300);
    page_->_footer->set_height(20);
    page_->_version->set_width(80);
    page_->_version->set_height(16);
    // The sizes are set after construction, so the earlier layout used other sizes and must be
    // redone.
    page_->_resize();
  }
  std::shared_ptr<ui::GamePage> page_;
};

// The positions fit an area of 800 by 622, the stage less 200 and 78. The play button's x is 800 −
// 24 − 150 = 626 and its y is 622 − 48 − 40 = 534. The footer's x is (800 − 300) / 2 = 250, and
// its y is 622 − 20 − 6 = 596.
TEST_F(GamePageTest, ResizeOnA1000By700Stage) {
  EXPECT_EQ(page_->_playButton->get_x(), 626);
  EXPECT_EQ(page_->_playButton->get_y(), 534);
  EXPECT_EQ(page_->_footer->get_x(), 250);
  EXPECT_EQ(page_->_footer->get_y(), 596);
  EXPECT_EQ(page_->_footerGroup->get_y(), 584);
  EXPECT_EQ(page_->_version->get_x(), 708);
  EXPECT_EQ(page_->_version->get_y(), 596);
  // No progress display exists until startUpdate.
  EXPECT_FALSE(page_->_progressBar);
  EXPECT_FALSE(page_->_progressLabel);
}

TEST_F(GamePageTest, ProgressDisplay) {
  page_->updateProgress(std::string("ignored"), 10);  // no display yet: nothing happens
  page_->startUpdate();
  auto bar = page_->_progressBar;
  auto label = page_->_progressLabel;
  ASSERT_TRUE(bar && label);
  // The bar starts at the play button's y and spans 800 − 2 × 24 = 752, so it lies over the
  // button.
  EXPECT_EQ(bar->get_x(), 24);
  EXPECT_EQ(bar->get_y(), 534);
  EXPECT_EQ(bar->get_width(), 752);
  EXPECT_EQ(bar->get_height(), 32);
  EXPECT_EQ(bar->get_minimum(), 0);
  EXPECT_EQ(bar->get_maximum(), 100);
  EXPECT_EQ(label->get_text(), "Updating...");
  EXPECT_EQ(label->get_x(), 24);
  EXPECT_EQ(label->get_y(), 570);
  EXPECT_EQ(label->get_width(), 752);
  const auto& f = label->__textField()->__format();
  EXPECT_EQ(f.size, 14);
  EXPECT_EQ(f.color, 0xFFFFFFu);
  EXPECT_EQ(f.align, "center");

  page_->updateProgress(std::string("Downloading 3 of 7"), 42.5);
  EXPECT_EQ(label->get_text(), "Downloading 3 of 7");
  // The value is kept as given; 42.5 within 0 to 100 fills 0.425 of the bar.
  EXPECT_EQ(bar->get_value(), 42.5);
  EXPECT_DOUBLE_EQ(bar->__fillRatio(), 0.425);

  // With false, the display stays, but the play button is raised to the top of the children.
  page_->completeUpdate(false);
  EXPECT_EQ(page_->getChildAt(page_->get_numChildren() - 1), page_->_playButton);
  EXPECT_TRUE(page_->contains(bar));
  EXPECT_TRUE(page_->contains(label));

  // The default call removes the bar and label and clears both members.
  page_->completeUpdate();
  EXPECT_FALSE(page_->contains(bar));
  EXPECT_FALSE(page_->contains(label));
  EXPECT_FALSE(page_->_progressBar);
  EXPECT_FALSE(page_->_progressLabel);
  int children = page_->get_numChildren();
  // With no display left, a second call changes nothing, and the play button stays on top.
  page_->completeUpdate();  // harmless twice
  EXPECT_EQ(page_->get_numChildren(), children);
  EXPECT_EQ(page_->getChildAt(children - 1), page_->_playButton);
}

// A second startUpdate removes the first bar and label before adding its own. The count rises by
// 2, not 4, and one completeUpdate restores it.
TEST(GamePage, ASecondStartReplacesTheFirstDisplay) {
  testing_support::rootStage(1000, 700);
  auto page = ui::GamePage::__new();
  openfl::Lib::current->addChild(page);
  int standing = page->get_numChildren();
  page->startUpdate();
  auto firstBar = page->_progressBar;
  auto firstLabel = page->_progressLabel;
  page->startUpdate();
  EXPECT_FALSE(page->contains(firstBar));
  EXPECT_FALSE(page->contains(firstLabel));
  EXPECT_TRUE(page->contains(page->_progressBar));
  EXPECT_EQ(page->get_numChildren(), standing + 2);
  page->completeUpdate();
  EXPECT_EQ(page->get_numChildren(), standing);
}

TEST(GamePage, TheBarCoversThePlayButtonWhileItShows) {
  auto stage = testing_support::rootStage(1000, 700);
  stage->set_color(0x1B1B1B);
  auto page = ui::GamePage::__new();
  openfl::Lib::current->addChild(page);
  page->startUpdate();
  auto button = page->_playButton;
  // No pixel of the button's green shows anywhere in its box.
  testing_support::Picture p(*stage);
  p.save("game-page-updating.png");
  int greens = 0;
  // Scans the button's box and two rows below it for its exact green 0x00A02B.
  for (int y = 0; y < static_cast<int>(button->get_height()) + 2; ++y)
    for (int x = 0; x < static_cast<int>(button->get_width()); ++x)
      if (p.rgb(static_cast<int>(button->get_x()) + x, static_cast<int>(button->get_y()) + y) == 0x00A02B) ++greens;
  EXPECT_EQ(greens, 0);
  // Equal heights mean the bar hides the button fully while it shows.
  EXPECT_EQ(button->get_height(), page->_progressBar->get_height());

  // Done: the button shows again, in full.
  page->completeUpdate();
  testing_support::Picture done(*stage);
  // After completion, green shows just inside the button's top row and in its bottom row, so the
  // whole height is visible again.
  EXPECT_EQ(done.rgb(static_cast<int>(button->get_x()) + 2, static_cast<int>(button->get_y()) + 1), 0x00A02Bu);
  EXPECT_EQ(done.rgb(static_cast<int>(button->get_x()) + 2,
                     static_cast<int>(button->get_y() + button->get_height()) - 1),
            0x00A02Bu);
}

}  // namespace
