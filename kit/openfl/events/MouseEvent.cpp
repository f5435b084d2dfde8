/*
 * Text form of a mouse event: local and stage position plus buttonDown. Modifier keys, delta,
 * relatedObject and phase are left out.
 */
#include "openfl/events/MouseEvent.h"

#include "runtime/Std.h"

namespace openfl::events {

std::string MouseEvent::toString() const {
  using runtime::Std;
  return "[MouseEvent type=\"" + type + "\" bubbles=" + (bubbles ? "true" : "false") +
         " cancelable=" + (cancelable ? "true" : "false") + " localX=" + Std::string(localX) +
         " localY=" + Std::string(localY) + " stageX=" + Std::string(stageX) + " stageY=" + Std::string(stageY) +
         " buttonDown=" + (buttonDown ? "true" : "false") + "]";
}

}  // namespace openfl::events
