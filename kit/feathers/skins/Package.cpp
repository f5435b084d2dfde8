// Registers the classes of the package feathers.skins.
#include "KitRegistration.h"

namespace feathers::skins {

void __registerPackage() {}

}  // namespace feathers::skins
