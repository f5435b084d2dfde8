/*
 * An event for entering or leaving full screen. It records whether the state is now full screen
 * and whether it is interactive.
 */
#pragma once

#include "openfl/events/Event.h"

namespace openfl::events {

class FullScreenEvent : public Event {
public:
  inline static const std::string FULL_SCREEN = "fullScreen";
  inline static const std::string FULL_SCREEN_INTERACTIVE_ACCEPTED = "fullScreenInteractiveAccepted";

  explicit FullScreenEvent(std::string type, bool bubbles = false, bool cancelable = false, bool fullScreen = false,
                           bool interactive = false)
      : Event(std::move(type), bubbles, cancelable), fullScreen(fullScreen), interactive(interactive) {}

  bool fullScreen;
  bool interactive;

  // Copies both flags along with targets and phase; the copy starts with its stop and
  // prevent-default state clear.
  EventPtr clone() const override {
    auto e = std::make_shared<FullScreenEvent>(type, bubbles, cancelable, fullScreen, interactive);
    e->target = target;
    e->currentTarget = currentTarget;
    e->eventPhase = eventPhase;
    return e;
  }
};

}  // namespace openfl::events
