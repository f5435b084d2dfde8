#pragma once
// The display preloader: shows a loading display in the root container while
// the assets load, and reports completion once that display has unloaded.

#include "lime/app/Event.h"
#include "openfl/display/Sprite.h"

namespace openfl::display {

class Preloader : public runtime::Object {
public:
  // Adds the display (if any) to the root container (openfl.Lib.current).
  explicit Preloader(const DisplayObjectPtr& display = nullptr);
  ~Preloader() override;
  static std::shared_ptr<Preloader> __new(const DisplayObjectPtr& display = nullptr);

  lime::app::Event<void()> onComplete;

  // Passes loading progress on to the display as a "progress" event.
  void update(int loaded, int total);
  // Sends the display "complete" (bubbles, cancelable); unless cancelled,
  // sends it "unload". The display's "unload" removes it from the root
  // container and fires onComplete. Without a display, fires onComplete.
  void start();

  DisplayObjectPtr get_display() const { return display_; }

  void display_onUnload(const openfl::events::EventPtr& e);

private:
  void __listen();
  DisplayObjectPtr display_;
  bool ready_ = false, complete_ = false;
};

}  // namespace openfl::display
