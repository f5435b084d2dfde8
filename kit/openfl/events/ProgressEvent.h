/*
 * A progress event reporting bytes loaded out of a total, both held as doubles, for the progress
 * and socketData event types.
 */
#pragma once

#include "openfl/events/Event.h"

namespace openfl::events {

class ProgressEvent : public Event {
public:
  inline static const std::string PROGRESS = "progress";
  inline static const std::string SOCKET_DATA = "socketData";

  explicit ProgressEvent(std::string type, bool bubbles = false, bool cancelable = false, double bytesLoaded = 0,
                         double bytesTotal = 0)
      : Event(std::move(type), bubbles, cancelable), bytesLoaded(bytesLoaded), bytesTotal(bytesTotal) {}

  double bytesLoaded;
  double bytesTotal;

  EventPtr clone() const override;
  std::string toString() const override;
};

}  // namespace openfl::events
