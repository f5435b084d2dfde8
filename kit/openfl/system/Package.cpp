// Registers the classes of the package openfl.system.
#include "KitRegistration.h"

namespace openfl::system {

void __registerPackage() {}

}  // namespace openfl::system
