#pragma once

#include "openfl/events/Event.h"

namespace openfl::events {

// Progress of an asynchronous file write: of `bytesTotal` handed to the
// stream, `bytesPending` are not yet in the file.
class OutputProgressEvent : public Event {
public:
  inline static const std::string OUTPUT_PROGRESS = "outputProgress";

  explicit OutputProgressEvent(std::string type, bool bubbles = false, bool cancelable = false,
                               double bytesPending = 0, double bytesTotal = 0)
      : Event(std::move(type), bubbles, cancelable), bytesPending(bytesPending), bytesTotal(bytesTotal) {}

  double bytesPending;
  double bytesTotal;

  EventPtr clone() const override {
    auto e = std::make_shared<OutputProgressEvent>(type, bubbles, cancelable, bytesPending, bytesTotal);
    e->target = target;
    e->currentTarget = currentTarget;
    e->eventPhase = eventPhase;
    return e;
  }
};

}  // namespace openfl::events
