// Registers the classes of the package openfl.display.
#include "KitRegistration.h"

namespace openfl::display {

void __registerPackage() {}

}  // namespace openfl::display
