// Registers the classes of the package feathers.graphics.
#include "KitRegistration.h"

namespace feathers::graphics {

void __registerPackage() {}

}  // namespace feathers::graphics
