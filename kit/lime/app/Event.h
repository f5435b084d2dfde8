#pragma once
// The kit's typed events (onProgress, onComplete, onExit, ...): listeners in
// priority order (highest first, then in the order added), once-only
// listeners, and cancelling the rest of a dispatch.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "runtime/Callback.h"

namespace lime::app {

template <class Sig>
class Event;

template <class... Args>
class Event<void(Args...)> {
public:
  using Listener = runtime::Callback<void(Args...)>;

  void add(const Listener& listener, bool once = false, int priority = 0) {
    if (!listener) return;
    Entry e{listener, once, priority, serial_++};
    auto at = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& x) { return x.priority < priority; });
    entries_.insert(at, std::move(e));
  }
  void remove(const Listener& listener) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.listener == listener; }),
                   entries_.end());
  }
  bool has(const Listener& listener) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.listener == listener; });
  }
  void removeAll() { entries_.clear(); }

  // Calls the listeners on a copy of the list, so that one added or removed
  // meanwhile does not disturb this dispatch.
  void dispatch(Args... args) {
    canceled = false;
    auto snapshot = entries_;
    for (auto& e : snapshot) {
      if (e.once) removeSerial(e.serial);
      e.listener(args...);
      if (canceled) break;
    }
  }
  // Stops the dispatch under way after the current listener.
  void cancel() { canceled = true; }

  bool canceled = false;

private:
  struct Entry {
    Listener listener;
    bool once;
    int priority;
    std::uint64_t serial;
  };
  void removeSerial(std::uint64_t s) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.serial == s; }),
                   entries_.end());
  }
  std::vector<Entry> entries_;
  std::uint64_t serial_ = 0;
};

}  // namespace lime::app
