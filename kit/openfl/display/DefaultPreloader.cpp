/*
 * Draws a white bar 4 pixels high across the stage, in proportion to the bytes loaded. The
 * constructor listens for being added to the stage and for progress events. It listens for
 * complete only once it is on the stage; it answers complete by cancelling it and dispatching an
 * unload event. onInit does nothing.
 */
#include "openfl/display/DefaultPreloader.h"

#include <algorithm>

#include "openfl/display/Stage.h"
#include "openfl/events/ProgressEvent.h"

namespace openfl::display {

using openfl::events::Event;
using openfl::events::Listener;

namespace {
constexpr double kBarHeight = 4;
constexpr std::uint32_t kBarColor = 0xFFFFFF;
}  // namespace

void DefaultPreloader::__construct() {
  Sprite::__construct();
  progress_ = Sprite::__new();
  addChild(progress_);
  addEventListener(Event::ADDED_TO_STAGE, Listener::bind(this, &DefaultPreloader::this_onAddedToStage));
  addEventListener(openfl::events::ProgressEvent::PROGRESS, Listener::bind(this, &DefaultPreloader::this_onProgress));
}

void DefaultPreloader::onInit() {}

void DefaultPreloader::onLoaded() { dispatchEvent(std::make_shared<Event>(Event::UNLOAD)); }

void DefaultPreloader::onUpdate(int bytesLoaded, int bytesTotal) {
  auto stage = get_stage();
  double width = stage ? stage->get_stageWidth() : 0;
  // For example, 50 of 200 bytes on an 800-wide stage gives a bar 200 wide; a total of 0 gives
  // share 0 and so no bar.
  double share = bytesTotal > 0 ? std::clamp(double(bytesLoaded) / bytesTotal, 0.0, 1.0) : 0;
  auto& g = progress_->get_graphics();
  // The bar is cleared first, so a smaller share or a narrower stage also shrinks it, and off the
  // stage it simply disappears.
  g.clear();
  if (share <= 0 || width <= 0) return;
  g.beginFill(kBarColor, 1);
  g.drawRect(0, 0, width * share, kBarHeight);
  g.endFill();
}

void DefaultPreloader::this_onAddedToStage(const openfl::events::EventPtr&) {
  removeEventListener(Event::ADDED_TO_STAGE, Listener::bind(this, &DefaultPreloader::this_onAddedToStage));
  onInit();
  // Completion is heard only after the preloader is on a stage.
  addEventListener(Event::COMPLETE, Listener::bind(this, &DefaultPreloader::this_onComplete));
}

void DefaultPreloader::this_onComplete(const openfl::events::EventPtr& e) {
  // Cancelling lets whoever dispatched complete see that its default was prevented.
  e->preventDefault();
  removeEventListener(Event::COMPLETE, Listener::bind(this, &DefaultPreloader::this_onComplete));
  onLoaded();
}

void DefaultPreloader::this_onProgress(const openfl::events::EventPtr& e) {
  // Events of any other class are ignored, and the byte counts are cut down to int.
  if (auto p = std::dynamic_pointer_cast<openfl::events::ProgressEvent>(e))
    onUpdate(static_cast<int>(p->bytesLoaded), static_cast<int>(p->bytesTotal));
}

}  // namespace openfl::display
