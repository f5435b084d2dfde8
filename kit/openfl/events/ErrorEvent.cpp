/*
 * Gives ErrorEvent and IOErrorEvent their clone and toString through two shared helpers. A clone
 * keeps type, flags, text, errorID, target, current target and phase. The text form looks like
 * [ErrorEvent type="error" bubbles=false cancelable=false text="x" errorID=0], with the class name
 * passed in by each caller.
 */
#include "openfl/events/ErrorEvent.h"

namespace openfl::events {

namespace {
template <class E>
EventPtr copyOf(const E& src) {
  auto e = std::make_shared<E>(src.type, src.bubbles, src.cancelable, src.text, src.errorID);
  e->target = src.target;
  e->currentTarget = src.currentTarget;
  e->eventPhase = src.eventPhase;
  return e;
}
std::string describe(const char* cls, const ErrorEvent& e) {
  return std::string("[") + cls + " type=\"" + e.type + "\" bubbles=" + (e.bubbles ? "true" : "false") +
         " cancelable=" + (e.cancelable ? "true" : "false") + " text=\"" + e.text + "\" errorID=" +
         std::to_string(e.errorID) + "]";
}
}  // namespace

EventPtr ErrorEvent::clone() const { return copyOf(*this); }
std::string ErrorEvent::toString() const { return describe("ErrorEvent", *this); }
EventPtr IOErrorEvent::clone() const { return copyOf(*this); }
std::string IOErrorEvent::toString() const { return describe("IOErrorEvent", *this); }

}  // namespace openfl::events
