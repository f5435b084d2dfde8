// Registers the classes of the package feathers.themes (and its steel theme).
#include "KitRegistration.h"
#include "feathers/themes/steel/DefaultSteelTheme.h"
#include "runtime/Reflect.h"

namespace feathers::themes {

void __registerPackage() {
  runtime::ClassBuilder<steel::DefaultSteelTheme>("feathers.themes.steel.DefaultSteelTheme");
}

}  // namespace feathers::themes
