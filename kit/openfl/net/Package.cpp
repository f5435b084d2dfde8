// Registers the classes of the package openfl.net.
#include "KitRegistration.h"

namespace openfl::net {

void __registerPackage() {}

}  // namespace openfl::net
