#pragma once
// The display kit's global entry points.

#include <functional>
#include <memory>

namespace openfl::display {
class MovieClip;
class Application;
}  // namespace openfl::display

namespace openfl {

class Lib {
public:
  // One-shot timer on the main thread; returns its id.
  static int setTimeout(std::function<void()> closure, int delay);
  static void clearTimeout(int id);
  // Milliseconds since the launcher started.
  static int getTimer();

  // The root movie clip of the main stage, and the current application.
  static std::shared_ptr<display::MovieClip> current;
  static std::shared_ptr<display::Application> application;
};

}  // namespace openfl
