// Registers the classes of the package feathers.core.
#include "KitRegistration.h"
#include "feathers/core/FeathersControl.h"
#include "runtime/Reflect.h"

namespace feathers::core {

void __registerPackage() {
  using runtime::Dynamic;
  // Scripts get enabled and validateNow only; the constructor uses __new, so the control is
  // initialized and validated before it is returned.
  runtime::ClassBuilder<FeathersControl>("feathers.core.FeathersControl",
                                         runtime::requireClass("openfl.display.Sprite"))
      .property("enabled", [](FeathersControl& c) { return Dynamic(c.get_enabled()); },
                [](FeathersControl& c, const Dynamic& v) { c.set_enabled(v.asBool()); })
      .method("validateNow", 0, [](FeathersControl& c, const runtime::Array&) {
        c.validateNow();
        // validateNow has no result, so the scripted call yields an empty Dynamic.
        return Dynamic();
      })
      .constructor([](const runtime::Array&) { return Dynamic(FeathersControl::__new()); });
}

}  // namespace feathers::core
