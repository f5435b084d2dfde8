/*
 * Drives a loading display. Construction subscribes to the display's unload and puts it in
 * Lib::current; update forwards progress events to it; start sends complete and then unload; the
 * unload handler detaches the display and fires onComplete. The ready_ and complete_ flags make
 * onComplete fire at most once, and only after start.
 */
#include "openfl/display/Preloader.h"

#include "openfl/Lib.h"
#include "openfl/events/ProgressEvent.h"

namespace openfl::display {

using openfl::events::Event;
using openfl::events::Listener;

Preloader::Preloader(const DisplayObjectPtr& display) : display_(display) { __listen(); }

Preloader::~Preloader() {
  if (display_) display_->removeEventListener(Event::UNLOAD, Listener::bind(this, &Preloader::display_onUnload));
}

std::shared_ptr<Preloader> Preloader::__new(const DisplayObjectPtr& display) {
  return std::make_shared<Preloader>(display);
}

void Preloader::__listen() {
  if (!display_) return;
  display_->addEventListener(Event::UNLOAD, Listener::bind(this, &Preloader::display_onUnload));
  if (Lib::current) Lib::current->addChild(display_);
}

void Preloader::update(int loaded, int total) {
  if (!display_) return;
  display_->dispatchEvent(std::make_shared<openfl::events::ProgressEvent>(
      openfl::events::ProgressEvent::PROGRESS, false, false, loaded, total));
}

void Preloader::start() {
  ready_ = true;
  auto self = shared_from_this();  // a listener may drop the last other reference
  if (!display_) {
    if (!complete_) {
      complete_ = true;
      onComplete.dispatch();
    }
    return;
  }
  // This local copy is needed because the unload handler clears display_ during the dispatch
  // below, while the dispatch still needs the display.
  auto display = display_;
  auto complete = std::make_shared<Event>(Event::COMPLETE, true, true);
  display->dispatchEvent(complete);
  // A listener that calls preventDefault on complete stops the unload, so onComplete waits until
  // something else sends unload to the display.
  if (!complete->isDefaultPrevented()) display->dispatchEvent(std::make_shared<Event>(Event::UNLOAD));
}

void Preloader::display_onUnload(const openfl::events::EventPtr&) {
  if (auto display = display_) {
    display->removeEventListener(Event::UNLOAD, Listener::bind(this, &Preloader::display_onUnload));
    if (Lib::current && display->get_parent() == std::static_pointer_cast<DisplayObjectContainer>(Lib::current))
      Lib::current->removeChild(display);
    display_ = nullptr;
  }
  // An unload that arrives before start detaches the display but leaves onComplete for start,
  // which then takes the no-display branch.
  if (ready_ && !complete_) {
    complete_ = true;
    onComplete.dispatch();
  }
}

}  // namespace openfl::display
