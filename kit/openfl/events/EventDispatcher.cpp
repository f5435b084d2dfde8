/*
 * Keeps one list of listener entries per event type, each entry tagged with its phase and ordered
 * by priority, and runs the matching entries when an event arrives. dispatchEvent sets the target
 * and phase, then hands off to __invokeListeners. That method works from a copy of the list, so
 * listeners may add or remove others while it runs.
 */
#include "openfl/events/EventDispatcher.h"

#include <algorithm>

namespace openfl::events {

void EventDispatcher::addEventListener(const std::string& type, const Listener& listener, bool useCapture,
                                       int priority, bool) {
  // An empty callback is ignored rather than stored.
  if (!listener) return;
  auto& list = listeners_[type];
  // A repeat for the same phase keeps its first priority; the newly given priority is dropped.
  for (auto& e : list)
    if (e.useCapture == useCapture && e.listener == listener) return;
  Entry entry{listener, priority, useCapture, serial_++};
  // Keep the list sorted by priority (descending), then by insertion.
  auto at = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.priority < priority; });
  // Inserting before the first lower priority puts a new entry after existing ones of equal
  // priority. With [5,0,0], a new 0 goes last and a new 3 goes between the 5 and the zeros.
  list.insert(at, std::move(entry));
}

void EventDispatcher::removeEventListener(const std::string& type, const Listener& listener, bool useCapture) {
  auto it = listeners_.find(type);
  if (it == listeners_.end()) return;
  auto& list = it->second;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const Entry& e) { return e.useCapture == useCapture && e.listener == listener; }),
             list.end());
  // Removing an emptied type keeps the map limited to types that still have listeners.
  if (list.empty()) listeners_.erase(it);
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
  auto it = listeners_.find(type);
  return it != listeners_.end() && !it->second.empty();
}

runtime::ObjectPtr EventDispatcher::__eventTarget() {
  // The weak reference may have expired, which gives a null target.
  if (hasTarget_) return target_.lock();
  return shared_from_this();
}

bool EventDispatcher::dispatchEvent(const EventPtr& event) {
  event->target = __eventTarget();
  event->eventPhase = Event::AT_TARGET;
  // Only non-capture listeners run here, since this call covers a single object at its target.
  __invokeListeners(event, false);
  return !event->isDefaultPrevented();
}

void EventDispatcher::__invokeListeners(const EventPtr& event, bool capture) {
  auto it = listeners_.find(event->type);
  if (it == listeners_.end()) return;
  std::vector<Listener> snapshot;
  for (auto& e : it->second)
    if (e.useCapture == capture) snapshot.push_back(e.listener);
  // Keep this dispatcher alive while its listeners run: one of them may drop
  // the last reference to it.
  auto self = shared_from_this();
  event->currentTarget = __eventTarget();
  for (auto& l : snapshot) {
    l(event);
    // Only an immediate stop ends this loop; a plain stopPropagation lets the remaining listeners
    // of this object run.
    if (event->__isImmediatePropagationStopped()) break;
  }
}

}  // namespace openfl::events
