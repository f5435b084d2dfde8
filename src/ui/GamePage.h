#pragma once
// The page right of the product list: the play button at the lower right,
// a footer line with the version at its right end, and while an update runs
// a progress bar with a status line in the play button's row.

#include <string>

#include "feathers/controls/Button.h"
#include "feathers/controls/HProgressBar.h"
#include "feathers/controls/Label.h"
#include "feathers/controls/LayoutGroup.h"
#include "openfl/display/Sprite.h"

namespace ui {

class GamePage : public openfl::display::Sprite {
public:
  inline static const std::string PLAY = "Play";
  inline static const std::string UPDATING = "Updating...";
  inline static const std::string FOOTER = "Solvara:Nebular Strife";
  inline static const std::string VERSION_PREFIX = "Version ";

  SNS_KIT_NEW(GamePage)
  void __construct();

  std::shared_ptr<feathers::controls::Button> _playButton;
  std::shared_ptr<feathers::controls::HProgressBar> _progressBar;
  std::shared_ptr<feathers::controls::Label> _progressLabel;
  std::shared_ptr<feathers::controls::LayoutGroup> _footer;
  std::shared_ptr<feathers::controls::LayoutGroup> _footerGroup;
  std::shared_ptr<feathers::controls::Label> _version;

  void startUpdate();
  // Does nothing without a progress display.
  void updateProgress(const std::optional<std::string>& text, double percent);
  void completeUpdate(bool cleanup = true);
  void _cleanupProgress();
  void _resize();

  static void __register();
};

}  // namespace ui
