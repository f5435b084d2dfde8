// Registers the classes of the package openfl.geom.
#include "KitRegistration.h"

namespace openfl::geom {

void __registerPackage() {}

}  // namespace openfl::geom
