// Registers the classes of the package feathers.controls.dataRenderers.
#include "KitRegistration.h"
#include "feathers/controls/dataRenderers/LayoutGroupItemRenderer.h"
#include "runtime/Reflect.h"

namespace feathers::controls::dataRenderers {

// Only data and selected are scripted; index and the state skins stay native.
void __registerPackage() {
  using runtime::Dynamic;
  // The selected setter goes through set_selected, so an equal value does nothing and a change
  // invalidates. The constructor ignores its arguments and builds through __new, so the instance
  // is initialized before it is returned.
  runtime::ClassBuilder<LayoutGroupItemRenderer>("feathers.controls.dataRenderers.LayoutGroupItemRenderer",
                                                 runtime::requireClass("feathers.controls.LayoutGroup"))
      .property("data", [](LayoutGroupItemRenderer& c) { return c.get_data(); },
                [](LayoutGroupItemRenderer& c, const Dynamic& v) { c.set_data(v); })
      .property("selected", [](LayoutGroupItemRenderer& c) { return Dynamic(c.get_selected()); },
                [](LayoutGroupItemRenderer& c, const Dynamic& v) { c.set_selected(v.asBool()); })
      .constructor([](const runtime::Array&) { return Dynamic(LayoutGroupItemRenderer::__new()); });
}

}  // namespace feathers::controls::dataRenderers
