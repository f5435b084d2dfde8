/*
 * Builds base events and gives them a copy and a text form; a dispatcher fills in target,
 * currentTarget and phase later.
 */
#include "openfl/events/Event.h"

namespace openfl::events {

Event::Event(std::string type, bool bubbles, bool cancelable)
    : type(std::move(type)), bubbles(bubbles), cancelable(cancelable) {}

std::shared_ptr<Event> Event::clone() const {
  auto e = std::make_shared<Event>(type, bubbles, cancelable);
  e->target = target;
  e->currentTarget = currentTarget;
  e->eventPhase = eventPhase;
  return e;
}

// Example: Event("change") prints [Event type="change" bubbles=false cancelable=false
// eventPhase=2], where 2 is AT_TARGET.
std::string Event::toString() const {
  return "[Event type=\"" + type + "\" bubbles=" + (bubbles ? "true" : "false") +
         " cancelable=" + (cancelable ? "true" : "false") + " eventPhase=" + std::to_string(eventPhase) + "]";
}

}  // namespace openfl::events
