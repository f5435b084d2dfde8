// Registers the classes of the package feathers.data.
#include "KitRegistration.h"

namespace feathers::data {

void __registerPackage() {}

}  // namespace feathers::data
