/*
 * The base event holds a type string, bubbling and cancel flags, the dispatch phase, and the
 * original and current targets. Three private flags record whether a listener stopped propagation
 * or vetoed the default. A dispatcher writes target, currentTarget and eventPhase while it runs
 * listeners, then reads those flags to decide whether to go on and what to return.
 */
#pragma once

#include <memory>
#include <string>

#include "runtime/Dynamic.h"

namespace openfl::events {

class Event : public runtime::Object {
public:
  inline static const std::string ACTIVATE = "activate";
  inline static const std::string ADDED = "added";
  inline static const std::string ADDED_TO_STAGE = "addedToStage";
  inline static const std::string CHANGE = "change";
  inline static const std::string CLOSE = "close";
  inline static const std::string COMPLETE = "complete";
  inline static const std::string ENTER_FRAME = "enterFrame";
  inline static const std::string REMOVED = "removed";
  inline static const std::string REMOVED_FROM_STAGE = "removedFromStage";
  inline static const std::string RESIZE = "resize";
  inline static const std::string UNLOAD = "unload";

  // Phases of a dispatch.
  static constexpr int CAPTURING_PHASE = 1;
  static constexpr int AT_TARGET = 2;
  static constexpr int BUBBLING_PHASE = 3;

  explicit Event(std::string type, bool bubbles = false, bool cancelable = false);

  std::string type;
  bool bubbles;
  bool cancelable;
  // Stays AT_TARGET until a dispatch moves it; dispatchEvent sets it back to AT_TARGET.
  int eventPhase = AT_TARGET;
  runtime::ObjectPtr target;
  runtime::ObjectPtr currentTarget;

  // A plain event with type, flags, targets and phase copied (no payload).
  virtual std::shared_ptr<Event> clone() const;
  virtual std::string toString() const;
  // Does nothing on an event built non-cancelable, so isDefaultPrevented stays false and
  // dispatchEvent still returns true.
  void preventDefault() {
    if (cancelable) defaultPrevented_ = true;
  }
  bool isDefaultPrevented() const { return defaultPrevented_; }
  void stopPropagation() { stopped_ = true; }
  // Sets both flags, so the event counts as stopped for later objects and also for the rest of
  // this object's listeners.
  void stopImmediatePropagation() { stopped_ = stoppedImmediate_ = true; }
  bool __isPropagationStopped() const { return stopped_; }
  bool __isImmediatePropagationStopped() const { return stoppedImmediate_; }

private:
  bool defaultPrevented_ = false;
  bool stopped_ = false;
  bool stoppedImmediate_ = false;
};
using EventPtr = std::shared_ptr<Event>;

}  // namespace openfl::events
