// Registers the classes of the package openfl.filesystem.
#include "KitRegistration.h"

namespace openfl::filesystem {

void __registerPackage() {}

}  // namespace openfl::filesystem
