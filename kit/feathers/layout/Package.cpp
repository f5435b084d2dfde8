// Registers the classes of the package feathers.layout.
#include "KitRegistration.h"

namespace feathers::layout {

void __registerPackage() {}

}  // namespace feathers::layout
