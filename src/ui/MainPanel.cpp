/*
 * Places the game page at x 200, y 46, beside the product column and below the tab strip, and
 * registers the class by name.
 */
#include "ui/MainPanel.h"

#include "runtime/Reflect.h"
#include "ui/GamePage.h"

namespace ui {

void MainPanel::__construct() {
  Sprite::__construct();
  set_x(200);
  set_y(46);
  addChild(GamePage::__new());
}

void MainPanel::__register() {
  runtime::ClassBuilder<MainPanel>("ui.MainPanel", runtime::requireClass("openfl.display.Sprite"))
      .constructor([](const runtime::Array&) { return runtime::Dynamic(MainPanel::__new()); });
}

}  // namespace ui
