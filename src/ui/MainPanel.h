#pragma once
// The area right of the product column and below the tabs; it holds the
// game page.

#include "openfl/display/Sprite.h"

namespace ui {

class MainPanel : public openfl::display::Sprite {
public:
  SNS_KIT_NEW(MainPanel)
  void __construct();

  static void __register();
};

}  // namespace ui
