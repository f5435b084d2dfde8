// Registers the classes of the package feathers.core.
#include "KitRegistration.h"

namespace feathers::core {

void __registerPackage() {}

}  // namespace feathers::core
