/*
 * Error events that add a message text and a numeric error ID to the base event. IOErrorEvent adds
 * no fields of its own, only its type constant, and passes every argument through to ErrorEvent.
 */
#pragma once

#include "openfl/events/Event.h"

namespace openfl::events {

class ErrorEvent : public Event {
public:
  inline static const std::string ERROR = "error";

  // With the defaults this is a plain error: empty text, errorID 0, not bubbling and not
  // cancelable.
  explicit ErrorEvent(std::string type, bool bubbles = false, bool cancelable = false, std::string text = "",
                      int id = 0)
      : Event(std::move(type), bubbles, cancelable), text(std::move(text)), errorID(id) {}

  std::string text;
  int errorID;

  EventPtr clone() const override;
  std::string toString() const override;
};

class IOErrorEvent : public ErrorEvent {
public:
  inline static const std::string IO_ERROR = "ioError";

  explicit IOErrorEvent(std::string type, bool bubbles = false, bool cancelable = false, std::string text = "",
                        int id = 0)
      : ErrorEvent(std::move(type), bubbles, cancelable, std::move(text), id) {}

  EventPtr clone() const override;
  std::string toString() const override;
};

}  // namespace openfl::events
