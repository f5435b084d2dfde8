/*
 * Registers the base view by name with a reflective constructor that takes no arguments.
 */
#include "ui/MinimalWindow.h"

#include "runtime/Reflect.h"

namespace ui {

void MinimalWindow::__register() {
  runtime::ClassBuilder<MinimalWindow>("ui.MinimalWindow", runtime::requireClass("openfl.display.Sprite"))
      .constructor([](const runtime::Array&) { return runtime::Dynamic(MinimalWindow::__new()); });
}

}  // namespace ui
