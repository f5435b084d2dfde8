#pragma once
// "trigger": a button or list row was pressed and released over itself.

#include "openfl/events/Event.h"

namespace feathers::events {

class TriggerEvent : public openfl::events::Event {
public:
  inline static const std::string TRIGGER = "trigger";

  explicit TriggerEvent(std::string type = TRIGGER, bool bubbles = false, bool cancelable = false)
      : Event(std::move(type), bubbles, cancelable) {}

  openfl::events::EventPtr clone() const override {
    auto e = std::make_shared<TriggerEvent>(type, bubbles, cancelable);
    e->target = target;
    e->currentTarget = currentTarget;
    e->eventPhase = eventPhase;
    return e;
  }
};

}  // namespace feathers::events
