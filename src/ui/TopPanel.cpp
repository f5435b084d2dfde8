/*
 * Builds the tab strip and keeps its divider as wide as the stage. The constructor draws the
 * divider and builds a tab bar over a two-item collection whose tabs come from createTab. It then
 * selects the first tab and sizes the divider. _resize only touches the divider, so it must be
 * called again whenever the stage's width changes.
 */
#include "ui/TopPanel.h"

#include "feathers/controls/ToggleButton.h"
#include "feathers/text/TextFormat.h"
#include "feathers/utils/DisplayObjectRecycler.h"
#include "openfl/Lib.h"
#include "openfl/display/Stage.h"
#include "runtime/Reflect.h"

namespace ui {

using feathers::controls::ToggleButton;
using feathers::controls::ToggleButtonState;
using feathers::text::TextFormat;

static int rootStageWidth() {
  auto stage = openfl::Lib::current ? openfl::Lib::current->get_stage() : nullptr;
  // Returns 0 when there is no current root or it has no stage, which leaves the divider zero
  // wide.
  return stage ? stage->get_stageWidth() : 0;
}

// The tab factory: white text, grey while a tab is neither selected, under
// the pointer nor pressed.
static openfl::display::DisplayObjectPtr createTab() {
  auto tab = ToggleButton::__new();
  tab->set_backgroundSkin(nullptr);
  tab->set_textFormat(std::make_shared<TextFormat>(std::string("_sans"), 20, 0xFFFFFFu));
  // Only the unselected, idle state gets the grey format; the other states use the white one set
  // above.
  tab->setTextFormatForState(ToggleButtonState::UP(false),
                             std::make_shared<TextFormat>(std::string("_sans"), 20, 0xB7B7B7u));
  tab->useHandCursor = true;
  return tab;
}

void TopPanel::__construct() {
  Sprite::__construct();
  _divider = openfl::display::Shape::__new();
  _divider->get_graphics().beginFill(0xC4C4C4);
  // Drawn 2 by 1 and then stretched by set_width into a one-pixel horizontal line.
  _divider->get_graphics().drawRect(0, 0, 2, 1);
  _divider->set_y(46);
  addChild(_divider);

  auto tabs = std::make_shared<feathers::data::ArrayCollection>(runtime::makeArray({GAME_TAB, NEWS_TAB}));
  _tabBar = feathers::controls::TabBar::__new(tabs);
  _tabBar->set_backgroundSkin(nullptr);
  _tabBar->set_x(6);
  _tabBar->set_y(6);
  _tabBar->set_tabRecycler(feathers::utils::DisplayObjectRecycler::withFunction(createTab));
  addChild(_tabBar);
  _tabBar->set_selectedIndex(0);
  _divider->set_width(rootStageWidth());
}

void TopPanel::_resize() { _divider->set_width(rootStageWidth()); }

void TopPanel::__register() {
  runtime::ClassBuilder<TopPanel>("ui.TopPanel", runtime::requireClass("openfl.display.Sprite"))
      .var("_divider", &TopPanel::_divider)
      .var("_tabBar", &TopPanel::_tabBar)
      .method("_resize", 0,
              [](TopPanel& p, const runtime::Array&) {
                p._resize();
                return runtime::Dynamic();
              })
      .constructor([](const runtime::Array&) { return runtime::Dynamic(TopPanel::__new()); });
}

}  // namespace ui
