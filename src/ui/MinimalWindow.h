#pragma once
// The common base of the launcher's full-window views: a sprite with
// nothing of its own.

#include "openfl/display/Sprite.h"

namespace ui {

class MinimalWindow : public openfl::display::Sprite {
public:
  SNS_KIT_NEW(MinimalWindow)
  void __construct() { Sprite::__construct(); }

  static void __register();
};

}  // namespace ui
