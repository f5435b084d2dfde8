// Registers the classes of the package feathers.controls.dataRenderers.
#include "KitRegistration.h"

namespace feathers::controls::dataRenderers {

void __registerPackage() {}

}  // namespace feathers::controls::dataRenderers
