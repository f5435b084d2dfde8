// Registers the classes of the package feathers.events.
#include "KitRegistration.h"

namespace feathers::events {

void __registerPackage() {}

}  // namespace feathers::events
