// Registers the classes of the package openfl.display.
#include "KitRegistration.h"
#include "lime/utils/Preloader.h"
#include "openfl/display/Application.h"
#include "openfl/display/Bitmap.h"
#include "openfl/display/BitmapData.h"
#include "openfl/display/DefaultPreloader.h"
#include "openfl/display/Preloader.h"
#include "openfl/display/Shape.h"
#include "openfl/display/Sprite.h"
#include "openfl/display/Stage.h"
#include "openfl/display/Window.h"
#include "runtime/Reflect.h"

namespace openfl::display {

using runtime::arg;
using runtime::Array;
using runtime::ClassBuilder;
using runtime::Dynamic;
using runtime::requireClass;

namespace {
// Reads a script value as a DisplayObject pointer for the container and preloader bindings below.
DisplayObjectPtr object(const Dynamic& v) { return v.as<DisplayObject>(); }
// Reads a script value as a double; the numeric property setters below go through this before
// calling the C++ setter.
double num(const Dynamic& v) { return v.asFloat(); }
}  // namespace

// Every superclass named through requireClass is registered in an earlier block, except
// openfl.events.EventDispatcher and lime.ui.Window, which belong to other packages. Keep that
// order when adding classes; for example, DefaultPreloader needs Sprite first, and Sprite needs
// DisplayObjectContainer.
void __registerPackage() {
  {
    ClassBuilder<DisplayObject> b("openfl.display.DisplayObject", requireClass("openfl.events.EventDispatcher"));
    b.var("name", &DisplayObject::name);
    // Each setter converts the script value to a float through num, so "x" can be assigned any
    // numeric value and the C++ setter applies it.
    b.property("x", [](DisplayObject& o) { return Dynamic(o.get_x()); }, [](DisplayObject& o, const Dynamic& v) { o.set_x(num(v)); });
    b.property("y", [](DisplayObject& o) { return Dynamic(o.get_y()); }, [](DisplayObject& o, const Dynamic& v) { o.set_y(num(v)); });
    b.property("width", [](DisplayObject& o) { return Dynamic(o.get_width()); }, [](DisplayObject& o, const Dynamic& v) { o.set_width(num(v)); });
    b.property("height", [](DisplayObject& o) { return Dynamic(o.get_height()); }, [](DisplayObject& o, const Dynamic& v) { o.set_height(num(v)); });
    b.property("scaleX", [](DisplayObject& o) { return Dynamic(o.get_scaleX()); }, [](DisplayObject& o, const Dynamic& v) { o.set_scaleX(num(v)); });
    b.property("scaleY", [](DisplayObject& o) { return Dynamic(o.get_scaleY()); }, [](DisplayObject& o, const Dynamic& v) { o.set_scaleY(num(v)); });
    b.property("alpha", [](DisplayObject& o) { return Dynamic(o.get_alpha()); }, [](DisplayObject& o, const Dynamic& v) { o.set_alpha(num(v)); });
    b.property("visible", [](DisplayObject& o) { return Dynamic(o.get_visible()); }, [](DisplayObject& o, const Dynamic& v) { o.set_visible(v.asBool()); });
    // These five properties are registered with a getter only and no setter.
    b.property("parent", [](DisplayObject& o) { return Dynamic(o.get_parent()); });
    b.property("stage", [](DisplayObject& o) { return Dynamic(o.get_stage()); });
    b.property("root", [](DisplayObject& o) { return Dynamic(o.get_root()); });
    b.property("mouseX", [](DisplayObject& o) { return Dynamic(o.get_mouseX()); });
    b.property("mouseY", [](DisplayObject& o) { return Dynamic(o.get_mouseY()); });
  }
  {
    ClassBuilder<InteractiveObject> b("openfl.display.InteractiveObject", requireClass("openfl.display.DisplayObject"));
    // This binds the public field directly, so a script write changes what Stage hit testing
    // reads: with false, hits on this object pass to its nearest enabled ancestor.
    b.var("mouseEnabled", &InteractiveObject::mouseEnabled);
  }
  {
    ClassBuilder<DisplayObjectContainer> b("openfl.display.DisplayObjectContainer",
                                           requireClass("openfl.display.InteractiveObject"));
    // When false, Stage hit testing gives a hit on any child to this container instead of to the
    // child.
    b.var("mouseChildren", &DisplayObjectContainer::mouseChildren);
    b.property("numChildren", [](DisplayObjectContainer& c) { return Dynamic(c.get_numChildren()); });
    // Each method declares its arity. The arguments are fetched by position with arg, converted,
    // and the C++ result is wrapped back in a Dynamic.
    b.method("addChild", 1, [](DisplayObjectContainer& c, const Array& a) { return Dynamic(c.addChild(object(arg(a, 0)))); });
    b.method("addChildAt", 2, [](DisplayObjectContainer& c, const Array& a) {
      return Dynamic(c.addChildAt(object(arg(a, 0)), arg(a, 1).asInt()));
    });
    b.method("removeChild", 1, [](DisplayObjectContainer& c, const Array& a) { return Dynamic(c.removeChild(object(arg(a, 0)))); });
    b.method("removeChildAt", 1, [](DisplayObjectContainer& c, const Array& a) { return Dynamic(c.removeChildAt(arg(a, 0).asInt())); });
    b.method("getChildAt", 1, [](DisplayObjectContainer& c, const Array& a) { return Dynamic(c.getChildAt(arg(a, 0).asInt())); });
    b.method("getChildByName", 1, [](DisplayObjectContainer& c, const Array& a) {
      // The name is converted with runtime::Std::string rather than cast, so a non-string argument
      // is turned into its string form.
      return Dynamic(c.getChildByName(runtime::Std::string(arg(a, 0))));
    });
    b.method("getChildIndex", 1, [](DisplayObjectContainer& c, const Array& a) { return Dynamic(c.getChildIndex(object(arg(a, 0)))); });
    b.method("contains", 1, [](DisplayObjectContainer& c, const Array& a) { return Dynamic(c.contains(object(arg(a, 0)))); });
  }
  {
    ClassBuilder<Sprite> b("openfl.display.Sprite", requireClass("openfl.display.DisplayObjectContainer"));
    // The two var calls are chained on the builder. Both flags must be true for
    // Stage::__wantsHandCursor to ask for the hand cursor.
    b.var("buttonMode", &Sprite::buttonMode).var("useHandCursor", &Sprite::useHandCursor);
    // Constructor arguments are ignored; the object is built through the class's __new factory.
    b.constructor([](const Array&) { return Dynamic(Sprite::__new()); });
  }
  {
    ClassBuilder<MovieClip> b("openfl.display.MovieClip", requireClass("openfl.display.Sprite"));
    b.constructor([](const Array&) { return Dynamic(MovieClip::__new()); });
  }
  {
    ClassBuilder<Shape> b("openfl.display.Shape", requireClass("openfl.display.DisplayObject"));
    b.constructor([](const Array&) { return Dynamic(Shape::__new()); });
  }
  {
    // Registered with no superclass argument, unlike the display classes.
    ClassBuilder<BitmapData> b("openfl.display.BitmapData");
    b.property("width", [](BitmapData& d) { return Dynamic(d.get_width()); });
    b.property("height", [](BitmapData& d) { return Dynamic(d.get_height()); });
    b.property("transparent", [](BitmapData& d) { return Dynamic(d.get_transparent()); });
    b.method("getPixel32", 2, [](BitmapData& d, const Array& a) {
      // The 32-bit pixel is returned as an int, so values with the top bit set appear negative in
      // script; for example, 0xFF000000 reads as -16777216.
      return Dynamic(static_cast<int>(d.getPixel32(arg(a, 0).asInt(), arg(a, 1).asInt())));
    });
    b.method("setPixel32", 3, [](BitmapData& d, const Array& a) {
      // The reverse cast turns a negative script int back into the same 32 bits. The method
      // returns an empty Dynamic.
      d.setPixel32(arg(a, 0).asInt(), arg(a, 1).asInt(), static_cast<std::uint32_t>(arg(a, 2).asInt()));
      return Dynamic();
    });
    b.constructor([](const Array& a) {
      // A null third argument means transparent and a null fourth means fill 0xFFFFFFFF; anything
      // else is converted with asBool or asInt.
      bool transparent = arg(a, 2).isNull() ? true : arg(a, 2).asBool();
      auto fill = arg(a, 3).isNull() ? 0xFFFFFFFFu : static_cast<std::uint32_t>(arg(a, 3).asInt());
      return Dynamic(BitmapData::__new(arg(a, 0).asInt(), arg(a, 1).asInt(), transparent, fill));
    });
  }
  {
    ClassBuilder<Bitmap> b("openfl.display.Bitmap", requireClass("openfl.display.DisplayObject"));
    // The setter converts the script value with as<BitmapData> before storing it.
    b.property("bitmapData", [](Bitmap& o) { return Dynamic(o.get_bitmapData()); },
               [](Bitmap& o, const Dynamic& v) { o.set_bitmapData(v.as<BitmapData>()); });
    b.var("smoothing", &Bitmap::smoothing).var("pixelSnapping", &Bitmap::pixelSnapping);
    b.constructor([](const Array& a) {
      // Arguments in order are the bitmap data, the pixel-snapping value converted to text with
      // Std::text, and smoothing as a bool.
      return Dynamic(Bitmap::__new(arg(a, 0).as<BitmapData>(), runtime::Std::text(arg(a, 1)), arg(a, 2).asBool()));
    });
  }
  {
    ClassBuilder<Stage> b("openfl.display.Stage", requireClass("openfl.display.DisplayObjectContainer"));
    b.property("stageWidth", [](Stage& s) { return Dynamic(s.get_stageWidth()); });
    b.property("stageHeight", [](Stage& s) { return Dynamic(s.get_stageHeight()); });
    // The colour crosses into script as an int. On write, Stage::set_color masks it to 24 bits and
    // only marks the stage dirty when it changes.
    b.property("color", [](Stage& s) { return Dynamic(static_cast<int>(s.get_color())); },
               [](Stage& s, const Dynamic& v) { s.set_color(static_cast<std::uint32_t>(v.asInt())); });
    b.property("window", [](Stage& s) { return Dynamic(s.get_window()); });
  }
  {
    // The superclass is the lime window class, required here by name.
    ClassBuilder<Window> b("openfl.display.Window", requireClass("lime.ui.Window"));
    b.property("stage", [](Window& w) { return Dynamic(w.get_stage()); });
  }
  {
    ClassBuilder<Application> b("openfl.display.Application");
    // var takes a getter lambda here with a null setter, unlike the field-pointer form above.
    b.var("preloader", [](Application& a) { return Dynamic(a.preloader); }, nullptr);
    b.var("window", [](Application& a) { return Dynamic(a.window); }, nullptr);
    b.method("createWindow", 1, [](Application& app, const Array& a) { return Dynamic(app.createWindow(arg(a, 0))); });
    b.method("exec", 0, [](Application& app, const Array&) { return Dynamic(app.exec()); });
    // Built with make_shared directly rather than through an __new factory.
    b.constructor([](const Array&) { return Dynamic(std::make_shared<Application>()); });
  }
  {
    ClassBuilder<Preloader> b("openfl.display.Preloader");
    // Both arguments are read as ints and passed on; the script call returns an empty Dynamic.
    b.method("update", 2, [](Preloader& p, const Array& a) {
      p.update(arg(a, 0).asInt(), arg(a, 1).asInt());
      return Dynamic();
    });
    b.method("start", 0, [](Preloader& p, const Array&) {
      p.start();
      return Dynamic();
    });
    // The first argument becomes the display. The Preloader constructor then listens for its
    // unload and adds it to Lib::current.
    b.constructor([](const Array& a) { return Dynamic(Preloader::__new(object(arg(a, 0)))); });
  }
  {
    // Registered as a subclass of Sprite; the constructor ignores its arguments.
    ClassBuilder<DefaultPreloader> b("openfl.display.DefaultPreloader", requireClass("openfl.display.Sprite"));
    b.constructor([](const Array&) { return Dynamic(DefaultPreloader::__new()); });
  }
}

}  // namespace openfl::display
