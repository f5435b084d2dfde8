// Registers the classes of the package lime.graphics.
#include "KitRegistration.h"

namespace lime::graphics {

void __registerPackage() {}

}  // namespace lime::graphics
