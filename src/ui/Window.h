#pragma once
// The full launcher window: the title bar, and below it the tabs, the
// product column and the main panel with the game page. When the root
// stage changes size (maximise, restore), every panel lays itself out again.

#include "openfl/display/Sprite.h"
#include "ui/MainPanel.h"
#include "ui/MinimalWindow.h"
#include "ui/SidePanel.h"
#include "ui/TopPanel.h"
#include "ui/WindowBar.h"

namespace ui {

class Window : public MinimalWindow {
public:
  // The window constructed last.
  static std::shared_ptr<Window> current;

  SNS_KIT_NEW(Window)
  ~Window() override;
  // Adds itself to the surface as its last child.
  void __construct(const openfl::display::SpritePtr& surface);

  openfl::display::SpritePtr _surface;
  openfl::display::SpritePtr _content;
  std::shared_ptr<WindowBar> bar;
  std::shared_ptr<TopPanel> topPanel;
  std::shared_ptr<SidePanel> sidePanel;
  std::shared_ptr<MainPanel> mainPanel;

  void _addTopPanel();
  void _addSidePanel();
  void _addMainPanel();
  // Runs each panel's `_resize` for the stage's new size.
  void stage_onResize(const openfl::events::EventPtr& e);

  static void __register();
  static void __boot();

private:
  std::weak_ptr<openfl::display::Stage> resizeStage_;
};

}  // namespace ui
