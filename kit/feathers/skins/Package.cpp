// Registers the classes of the package feathers.skins.
#include "KitRegistration.h"
#include "feathers/skins/RectangleSkin.h"
#include "runtime/Reflect.h"

namespace feathers::skins {

void __registerPackage() {
  // Only an argument-free constructor is scripted, so a scripted RectangleSkin starts with no fill
  // and no border.
  runtime::ClassBuilder<RectangleSkin>("feathers.skins.RectangleSkin",
                                       runtime::requireClass("feathers.core.FeathersControl"))
      .constructor([](const runtime::Array&) { return runtime::Dynamic(RectangleSkin::__new()); });
}

}  // namespace feathers::skins
