#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "openfl/events/Event.h"
#include "runtime/Callback.h"

namespace openfl::events {

using Listener = runtime::Callback<void(const EventPtr&)>;

class EventDispatcher : public runtime::Object {
public:
  EventDispatcher() = default;
  // Events dispatched here name `target` as their target instead of this.
  explicit EventDispatcher(const runtime::ObjectPtr& target) : target_(target), hasTarget_(true) {}

  // Listeners run by priority (highest first), then in the order they were
  // added. The same listener added twice for one type and phase is held once.
  void addEventListener(const std::string& type, const Listener& listener, bool useCapture = false,
                        int priority = 0, bool useWeakReference = false);
  void removeEventListener(const std::string& type, const Listener& listener, bool useCapture = false);
  bool hasEventListener(const std::string& type) const;
  // Returns false when a listener prevented the event's default.
  virtual bool dispatchEvent(const EventPtr& event);

  // Runs this object's listeners of one phase for an event that is already
  // under way (the display list uses it for capture and bubbling). The list
  // is taken when the call starts, so listeners added or removed meanwhile
  // do not change it.
  void __invokeListeners(const EventPtr& event, bool capture);

protected:
  runtime::ObjectPtr __eventTarget();

private:
  struct Entry {
    Listener listener;
    int priority;
    bool useCapture;
    std::uint64_t serial;
  };
  std::map<std::string, std::vector<Entry>, std::less<>> listeners_;
  std::uint64_t serial_ = 0;
  std::weak_ptr<runtime::Object> target_;
  bool hasTarget_ = false;
};

}  // namespace openfl::events
