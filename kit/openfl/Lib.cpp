/*
 * Static entry points that hand timers and the clock to the main native loop, alongside the two
 * globals that Application fills in.
 */
#include "openfl/Lib.h"

#include "native/Loop.h"
#include "openfl/display/Application.h"
#include "openfl/display/Sprite.h"

namespace openfl {

std::shared_ptr<display::MovieClip> Lib::current;
std::shared_ptr<display::Application> Lib::application;

// The id comes from the loop, and it is what clearTimeout expects.
int Lib::setTimeout(std::function<void()> closure, int delay) {
  return kit::native::Loop::main().setTimeout(std::move(closure), delay);
}

void Lib::clearTimeout(int id) { kit::native::Loop::main().clearTimeout(id); }

int Lib::getTimer() { return kit::native::Loop::main().getTimer(); }

}  // namespace openfl
