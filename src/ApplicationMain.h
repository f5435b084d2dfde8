#pragma once
// The start-up road, from the process entry to the kit's event loop.

#include <memory>

#include "runtime/Dynamic.h"

namespace openfl::display {
class Stage;
}

class ApplicationMain {
public:
  static void main();
  // Builds the application, its metadata and main window, wires the
  // preloader (whose completion runs the whole start-up chain at once) and
  // runs the event loop; ends the process with the loop's code.
  static void create(const runtime::Dynamic& config);
  static void start(const std::shared_ptr<openfl::display::Stage>& stage);

  // The window attribute record and its rendering context as built before
  // any override.
  static runtime::AnonObjectPtr __windowAttributes();
  // Copies each field of `config` into the attribute record when it has a
  // field of that name, else into its context when that has one.
  static void __applyConfig(const runtime::AnonObjectPtr& attributes, const runtime::Dynamic& config);

  static void __register();
};
