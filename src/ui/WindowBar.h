/*
 * Declares the bar's child display objects, the stage point where a drag began and the bar's event
 * handlers. All members are public and listed for reflection in `__register`, and `__construct`
 * wires the handlers to the children and later to the stage.
 */
#pragma once
// The launcher window's title bar: an invisible strip that drags the
// borderless native window, a title, and minimise, maximise and exit
// buttons at the right end.

#include <optional>
#include <string>

#include "feathers/controls/Button.h"
#include "feathers/controls/Label.h"
#include "feathers/controls/LayoutGroup.h"
#include "openfl/display/Sprite.h"

namespace ui {

class WindowBar : public openfl::display::Sprite {
public:
  // Asset paths of the three button icons, loaded as bitmap data when the bar is built.
  inline static const std::string MINIMIZE_ICON = "img/minimize-icon.png";
  inline static const std::string MAXIMIZE_ICON = "img/maximize-icon.png";
  inline static const std::string EXIT_ICON = "img/exit-icon.png";

  SNS_KIT_NEW(WindowBar)
  void __construct();

  openfl::display::SpritePtr _background;
  std::shared_ptr<feathers::controls::Label> _titleText;
  std::shared_ptr<feathers::controls::Button> _minimizeButton;
  std::shared_ptr<feathers::controls::Button> _maximizeButton;
  std::shared_ptr<feathers::controls::Button> _exitButton;
  // The stage pointer position at the press that began the current drag; 0 until the first drag.
  double _mouseStartX = 0;
  double _mouseStartY = 0;
  std::shared_ptr<feathers::controls::LayoutGroup> _buttonGroup;

  bool set_backgroundEnabled(bool value);
  std::optional<std::string> set_title(const std::optional<std::string>& value);

  void _onExitButtonTriggered(const openfl::events::EventPtr& e);
  void _onMinimizeButtonTriggered(const openfl::events::EventPtr& e);
  void _onMaximizeButtonTriggered(const openfl::events::EventPtr& e);
  void _resize();
  void background_onMouseDown(const openfl::events::EventPtr& e);
  void stage_onMouseMove(const openfl::events::EventPtr& e);
  void stage_onMouseUp(const openfl::events::EventPtr& e);

  static void __register();
};

}  // namespace ui
