#pragma once
// The strip under the title bar: the "Game" and "News" tabs and a grey line
// across the stage at y 46.

#include "feathers/controls/TabBar.h"
#include "openfl/display/Shape.h"
#include "openfl/display/Sprite.h"

namespace ui {

class TopPanel : public openfl::display::Sprite {
public:
  inline static const std::string GAME_TAB = "Game";
  inline static const std::string NEWS_TAB = "News";

  SNS_KIT_NEW(TopPanel)
  void __construct();

  std::shared_ptr<openfl::display::Shape> _divider;
  std::shared_ptr<feathers::controls::TabBar> _tabBar;

  // Stretches the divider to the stage's width again.
  void _resize();

  static void __register();
};

}  // namespace ui
