// Registers the classes of the package lime.system.
#include "KitRegistration.h"

namespace lime::system {

void __registerPackage() {}

}  // namespace lime::system
