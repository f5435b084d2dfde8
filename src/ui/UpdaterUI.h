#pragma once
// The game-update view: the loading-screen picture with a green bar seen
// through its slot, a percentage on the green plate and a status line,
// scaled as one to the screen; it also sizes and centres the main window.

#include <memory>

#include "openfl/display/Bitmap.h"
#include "openfl/geom/Point.h"
#include "openfl/text/TextField.h"
#include "ui/MinimalWindow.h"

namespace feathers::controls {
class HProgressBar;
}

namespace ui {

class UpdaterUI : public MinimalWindow {
public:
  SNS_KIT_NEW(UpdaterUI)
  void __construct(const std::shared_ptr<openfl::display::Sprite>& container);

  std::shared_ptr<openfl::display::Bitmap> _loadingScreenBitmap;
  std::shared_ptr<openfl::geom::Point> _targetResolution;
  std::shared_ptr<openfl::geom::Point> _currentResolution;
  double _scaleFactor = 0;
  std::shared_ptr<openfl::geom::Point> _windowSize;
  std::shared_ptr<feathers::controls::HProgressBar> _progressBar;
  std::shared_ptr<openfl::text::TextField> _percentageText;
  std::shared_ptr<openfl::text::TextField> _updatingText;

  void _populateScaleFactor();
  // Virtual so that a test can record what the update engine reports.
  virtual void updateProgress(const std::string& text, double percent);
  virtual void completeUpdate();

  // The percentage readout for a percent: "%.15g", with ".0" after a whole
  // number other than 100.
  static std::string __percentText(double percent);

  // Where the main window goes for a screen: the scaled picture, centred.
  struct Placement {
    double scaleFactor;
    int width, height, x, y;
  };
  static Placement __placementFor(double screenWidth, double screenHeight);

  inline static const char* const INITIAL_STATUS = "Checking for updates";
  inline static const char* const COMPLETED_STATUS = "Game 100% Updated";
  inline static const char* const NO_CONTAINER = "ui.UpdaterUI needs a container to show in";

  static void __register();
};

}  // namespace ui
