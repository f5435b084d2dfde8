#pragma once
// The self-update window's content: a title line, a progress bar and a
// status line, on a 400 by 64 stage.

#include "feathers/controls/HProgressBar.h"
#include "feathers/controls/Label.h"
#include "openfl/display/Sprite.h"
#include "openfl/display/Stage.h"

namespace ui {

class PatcherUI : public openfl::display::Sprite {
public:
  inline static const std::string TITLE = "Patching Launcher";
  inline static const std::string STATUS = "Downloading";

  SNS_KIT_NEW(PatcherUI)
  // Adds itself to the surface before it builds its children.
  void __construct(const openfl::display::StagePtr& surface);

  std::shared_ptr<feathers::controls::HProgressBar> _progressBar;
  std::shared_ptr<feathers::controls::Label> _labelA;
  std::shared_ptr<feathers::controls::Label> _labelB;

  // The value as given, neither rounded nor clamped. Virtual so that a test
  // can record what the update engine reports.
  virtual void setProgress(double value);
  void _setupProgressBar();
  void _setupLabels();

  static void __register();
};

}  // namespace ui
