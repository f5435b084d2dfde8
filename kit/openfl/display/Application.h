#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lime/app/Event.h"
#include "openfl/display/Window.h"
#include "runtime/Dynamic.h"

namespace lime::utils {
class Preloader;
}

namespace openfl::display {

// The application object: its metadata, its asset preloader, and its windows.
class Application : public runtime::Object {
public:
  Application();

  // Metadata in the order it was set ("company" and "file" locate the
  // application storage folder).
  std::vector<std::pair<std::string, std::string>> meta;
  void setMeta(const std::string& key, const std::string& value);
  std::string getMeta(const std::string& key) const;

  std::shared_ptr<lime::utils::Preloader> preloader;
  // Dispatched by lime.system.System.exit with the exit code before the
  // process ends; a listener may cancel it.
  lime::app::Event<void(int)> onExit;
  // The first window created; null until then.
  WindowPtr window;
  std::vector<WindowPtr> windows;

  // Creates a native window from an attribute record (borderless,
  // resizable, hidden, title, width, height, x, y, frameRate, ...).
  WindowPtr createWindow(const runtime::Dynamic& attributes);
  // Makes this the current application and runs the event loop; returns
  // the loop's exit code.
  int exec();

  static std::shared_ptr<Application> current;
};

}  // namespace openfl::display
