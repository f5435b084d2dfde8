// Registers the classes of the package lime.ui.
#include "KitRegistration.h"
#include "lime/ui/Window.h"
#include "runtime/Reflect.h"

namespace lime::ui {

using runtime::arg;
using runtime::Array;
using runtime::Dynamic;

void __registerPackage() {
  // x, y, width, height, minimized and maximized are read-write, and an assigned value is
  // converted with asInt or asBool.
  runtime::ClassBuilder<Window> b("lime.ui.Window");
  b.property("x", [](Window& w) { return Dynamic(w.get_x()); }, [](Window& w, const Dynamic& v) { w.set_x(v.asInt()); });
  b.property("y", [](Window& w) { return Dynamic(w.get_y()); }, [](Window& w, const Dynamic& v) { w.set_y(v.asInt()); });
  b.property("width", [](Window& w) { return Dynamic(w.get_width()); },
             [](Window& w, const Dynamic& v) { w.set_width(v.asInt()); });
  b.property("height", [](Window& w) { return Dynamic(w.get_height()); },
             [](Window& w, const Dynamic& v) { w.set_height(v.asInt()); });
  b.property("minimized", [](Window& w) { return Dynamic(w.get_minimized()); },
             [](Window& w, const Dynamic& v) { w.set_minimized(v.asBool()); });
  b.property("maximized", [](Window& w) { return Dynamic(w.get_maximized()); },
             [](Window& w, const Dynamic& v) { w.set_maximized(v.asBool()); });
  // No setter is given, so scripts can read fullscreen, title and frameRate but not set them.
  b.property("fullscreen", [](Window& w) { return Dynamic(w.get_fullscreen()); });
  b.property("title", [](Window& w) { return Dynamic(w.get_title()); });
  b.property("frameRate", [](Window& w) { return Dynamic(w.get_frameRate()); });
  // Both arguments go through Std::text, and Window::alert shows a missing one as empty text.
  b.method("alert", 2, [](Window& w, const Array& a) {
    w.alert(runtime::Std::text(arg(a, 0)), runtime::Std::text(arg(a, 1)));
    return Dynamic();
  });
  // Releases the native window; the Window object stays usable, and its getters fall back to
  // cached values.
  b.method("close", 0, [](Window& w, const Array&) {
    w.close();
    return Dynamic();
  });
}

}  // namespace lime::ui
