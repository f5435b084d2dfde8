// Registers the classes of the package lime.text.
#include "KitRegistration.h"

namespace lime::text {

void __registerPackage() {}

}  // namespace lime::text
