// Registers the classes of the package feathers.text.
#include "KitRegistration.h"
#include "feathers/text/TextFormat.h"
#include "runtime/Reflect.h"

namespace feathers::text {

void __registerPackage() {
  using runtime::arg;
  using runtime::Dynamic;
  // TextFormat gets font, size and align as properties, plus clone; the font and align setters
  // take Std::text of the value.
  runtime::ClassBuilder<TextFormat>("feathers.text.TextFormat",
                                    runtime::requireClass("openfl.events.EventDispatcher"))
      .property("font", [](TextFormat& f) { return Dynamic(f.get_font()); },
                [](TextFormat& f, const Dynamic& v) { f.set_font(runtime::Std::text(v)); })
      .property("size", [](TextFormat& f) { return f.get_size() ? Dynamic(*f.get_size()) : Dynamic(); },
                [](TextFormat& f, const Dynamic& v) {
                  // Any value that is not a number clears the size, and the getter returns an
                  // empty Dynamic when there is no size.
                  f.set_size(v.isNumber() ? std::optional<double>(v.asFloat()) : std::nullopt);
                })
      .property("align", [](TextFormat& f) { return Dynamic(f.get_align()); },
                [](TextFormat& f, const Dynamic& v) { f.set_align(runtime::Std::text(v)); })
      .method("clone", 0, [](TextFormat& f, const runtime::Array&) { return Dynamic(f.clone()); })
      .constructor([](const runtime::Array& a) {
        // Constructor arguments are font, size and colour; a numeric colour is read through asInt
        // and cast to an unsigned 32-bit value, and anything else leaves it unset.
        auto color = arg(a, 2).isNumber() ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(arg(a, 2).asInt()))
                                          : std::nullopt;
        auto size = arg(a, 1).isNumber() ? std::optional<double>(arg(a, 1).asFloat()) : std::nullopt;
        // The font is Std::text of the first argument, which may give no text.
        return Dynamic(std::make_shared<TextFormat>(runtime::Std::text(arg(a, 0)), size, color));
      });
}

}  // namespace feathers::text
