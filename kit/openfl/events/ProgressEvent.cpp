/*
 * Copy and text form of a progress event, with the byte counts carried alongside the base fields.
 */
#include "openfl/events/ProgressEvent.h"

#include "runtime/Std.h"

namespace openfl::events {

// The copy keeps the byte counts, targets and phase; its stop and prevent-default state start
// clear.
EventPtr ProgressEvent::clone() const {
  auto e = std::make_shared<ProgressEvent>(type, bubbles, cancelable, bytesLoaded, bytesTotal);
  e->target = target;
  e->currentTarget = currentTarget;
  e->eventPhase = eventPhase;
  return e;
}

// Example: ProgressEvent("progress", false, false, 10, 100) prints bytesLoaded and bytesTotal
// after the flags, formatted by Std::string.
std::string ProgressEvent::toString() const {
  return "[ProgressEvent type=\"" + type + "\" bubbles=" + (bubbles ? "true" : "false") +
         " cancelable=" + (cancelable ? "true" : "false") + " bytesLoaded=" + runtime::Std::string(bytesLoaded) +
         " bytesTotal=" + runtime::Std::string(bytesTotal) + "]";
}

}  // namespace openfl::events
