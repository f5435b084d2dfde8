/*
 * A mouse event carrying position, modifier keys, button state, a wheel delta and a related
 * object. The stage coordinates are set after construction, and clone carries them across along
 * with targets and phase.
 */
#pragma once

#include "openfl/events/Event.h"

namespace openfl::events {

// A pointer event. stageX/stageY are where the pointer is on the stage;
// localX/localY the same point in the target's coordinates.
class MouseEvent : public Event {
public:
  inline static const std::string CLICK = "click";
  inline static const std::string MOUSE_DOWN = "mouseDown";
  inline static const std::string MOUSE_MOVE = "mouseMove";
  inline static const std::string MOUSE_OUT = "mouseOut";
  inline static const std::string MOUSE_OVER = "mouseOver";
  inline static const std::string MOUSE_UP = "mouseUp";
  inline static const std::string MOUSE_WHEEL = "mouseWheel";
  inline static const std::string ROLL_OUT = "rollOut";
  inline static const std::string ROLL_OVER = "rollOver";

  // Unlike the base Event, bubbles defaults to true here.
  explicit MouseEvent(std::string type, bool bubbles = true, bool cancelable = false, double localX = 0,
                      double localY = 0, runtime::ObjectPtr relatedObject = nullptr, bool ctrlKey = false,
                      bool altKey = false, bool shiftKey = false, bool buttonDown = false, int delta = 0)
      : Event(std::move(type), bubbles, cancelable), localX(localX), localY(localY),
        relatedObject(std::move(relatedObject)), ctrlKey(ctrlKey), altKey(altKey), shiftKey(shiftKey),
        buttonDown(buttonDown), delta(delta) {}

  double localX, localY;
  // Not constructor parameters: they start at 0 until whoever creates the event assigns them.
  double stageX = 0, stageY = 0;
  // Null unless the creator passes an object.
  runtime::ObjectPtr relatedObject;
  bool ctrlKey, altKey, shiftKey, buttonDown;
  int delta;

  // A fresh event with the same values: not stopped, default not prevented.
  EventPtr clone() const override {
    auto e = std::make_shared<MouseEvent>(type, bubbles, cancelable, localX, localY, relatedObject, ctrlKey, altKey,
                                          shiftKey, buttonDown, delta);
    // Copied separately because the constructor has no parameters for them.
    e->stageX = stageX;
    e->stageY = stageY;
    e->target = target;
    e->currentTarget = currentTarget;
    e->eventPhase = eventPhase;
    return e;
  }
  std::string toString() const override;
};
using MouseEventPtr = std::shared_ptr<MouseEvent>;

}  // namespace openfl::events
