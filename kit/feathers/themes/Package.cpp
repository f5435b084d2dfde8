// Registers the classes of the package feathers.themes.
#include "KitRegistration.h"

namespace feathers::themes {

void __registerPackage() {}

}  // namespace feathers::themes
