#pragma once
// The kit's default loading display: a thin progress bar. Once it is on the
// stage it answers the preloader's "complete" by cancelling it and
// unloading itself at once.

#include "openfl/display/Sprite.h"

namespace openfl::display {

class DefaultPreloader : public Sprite {
public:
  SNS_KIT_NEW(DefaultPreloader)
  void __construct();

  void onInit();
  void onLoaded();
  void onUpdate(int bytesLoaded, int bytesTotal);

  void this_onAddedToStage(const openfl::events::EventPtr& e);
  void this_onComplete(const openfl::events::EventPtr& e);
  void this_onProgress(const openfl::events::EventPtr& e);

private:
  std::shared_ptr<Sprite> progress_;
};

}  // namespace openfl::display
