#pragma once
// The hand-back from the update engine: opens the game-update view.

#include <memory>

namespace openfl::display {
class Sprite;
}

namespace core {

class Dravok {
public:
  static void start(const std::shared_ptr<openfl::display::Sprite>& container);
  static void __register();
};

}  // namespace core
