// Registers the classes of the package openfl.text.
#include "KitRegistration.h"

namespace openfl::text {

void __registerPackage() {}

}  // namespace openfl::text
