// Registers the classes of the package feathers.text.
#include "KitRegistration.h"

namespace feathers::text {

void __registerPackage() {}

}  // namespace feathers::text
