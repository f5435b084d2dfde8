/*
 * Keeps the application's metadata, its windows and the global pointers to it. createWindow builds
 * a window together with its stage, and the first window also gets the root MovieClip; exec then
 * claims the globals and runs the main loop until it returns.
 */
#include "openfl/display/Application.h"

#include "lime/utils/Preloader.h"
#include "native/Loop.h"
#include "openfl/Lib.h"
#include "openfl/display/Sprite.h"

namespace openfl::display {

std::shared_ptr<Application> Application::current;

Application::Application() : preloader(std::make_shared<lime::utils::Preloader>()) {}

// Replacing a value keeps the key in its original position; a new key goes last.
void Application::setMeta(const std::string& key, const std::string& value) {
  for (auto& [k, v] : meta)
    if (k == key) {
      v = value;
      return;
    }
  meta.emplace_back(key, value);
}

std::string Application::getMeta(const std::string& key) const {
  for (auto& [k, v] : meta)
    if (k == key) return v;
  return {};
}

WindowPtr Application::createWindow(const runtime::Dynamic& attributes) {
  auto self = std::static_pointer_cast<Application>(shared_from_this());
  // This only fills globals that are still empty, whereas exec overwrites them unconditionally.
  if (!current) current = self;
  if (!Lib::application) Lib::application = self;

  auto w = std::make_shared<Window>();
  auto stage = Stage::__new();
  w->stage_ = stage;
  stage->__setWindow(w);
  w->__open(attributes);
  auto background = attributes.field("context").field("background");
  // Only a numeric attributes.context.background changes the stage colour; anything else leaves
  // the stage's default.
  if (background.isNumber()) stage->set_color(static_cast<std::uint32_t>(background.asInt()));

  bool first = !window;
  windows.push_back(w);
  if (first) {
    window = w;
    // The application's root container is the first stage's first child.
    Lib::current = MovieClip::__new();
    stage->addChild(Lib::current);
  }
  return w;
}

int Application::exec() {
  auto self = std::static_pointer_cast<Application>(shared_from_this());
  current = self;
  Lib::application = self;
  return kit::native::Loop::main().run();
}

}  // namespace openfl::display
