#pragma once

#include "openfl/events/ErrorEvent.h"

namespace openfl::events {

// An error that left the program's code, with the value that was thrown.
class UncaughtErrorEvent : public ErrorEvent {
public:
  inline static const std::string UNCAUGHT_ERROR = "uncaughtError";

  explicit UncaughtErrorEvent(std::string type, bool bubbles = true, bool cancelable = true,
                              runtime::Dynamic error = nullptr)
      : ErrorEvent(std::move(type), bubbles, cancelable), error(std::move(error)) {}

  runtime::Dynamic error;

  EventPtr clone() const override {
    auto e = std::make_shared<UncaughtErrorEvent>(type, bubbles, cancelable, error);
    e->target = target;
    e->currentTarget = currentTarget;
    e->eventPhase = eventPhase;
    return e;
  }
};

}  // namespace openfl::events
