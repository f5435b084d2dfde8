// Registers the classes of the package lime.app.
#include "KitRegistration.h"

namespace lime::app {

void __registerPackage() {}

}  // namespace lime::app
