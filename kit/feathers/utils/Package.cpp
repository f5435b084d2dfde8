// Registers the classes of the package feathers.utils.
#include "KitRegistration.h"
#include "feathers/utils/DisplayObjectRecycler.h"
#include "runtime/Reflect.h"

namespace feathers::utils {

void __registerPackage() {
  // Made from C++ functions only, so nothing of it is reachable by name.
  runtime::ClassBuilder<DisplayObjectRecycler>("feathers.utils.DisplayObjectRecycler");
}

}  // namespace feathers::utils
