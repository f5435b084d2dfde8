#pragma once
// The display kit's global entry points.

#include <functional>

namespace openfl {

class Lib {
public:
  // One-shot timer on the main thread; returns its id.
  static int setTimeout(std::function<void()> closure, int delay);
  static void clearTimeout(int id);
  // Milliseconds since the launcher started.
  static int getTimer();
};

}  // namespace openfl
