// Registers the classes of the package lime.ui.
#include "KitRegistration.h"

namespace lime::ui {

void __registerPackage() {}

}  // namespace lime::ui
