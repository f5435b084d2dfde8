// Registers the classes of the package openfl.
#include "KitRegistration.h"

namespace openfl {

void __registerPackage() {}

}  // namespace openfl
