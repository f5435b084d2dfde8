// Registers the classes of the package feathers.utils.
#include "KitRegistration.h"

namespace feathers::utils {

void __registerPackage() {}

}  // namespace feathers::utils
