// Registers the classes of the package feathers.controls.
#include "KitRegistration.h"

namespace feathers::controls {

void __registerPackage() {}

}  // namespace feathers::controls
