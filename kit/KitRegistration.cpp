/*
 * Calls the registration function of each kit package once, in a fixed sequence: openfl's events
 * and utils, then lime's packages, then the rest of openfl, then feathers. The function keeps no
 * state and has no guard of its own, so a second call runs every registration again.
 */
#include "KitRegistration.h"

namespace kit {

// Base packages first: a class names its base class when it registers
// (openfl.display.Window derives from lime.ui.Window, openfl.text.Font from
// lime.text.Font).
void registerKitClasses() {
  openfl::events::__registerPackage();
  openfl::utils::__registerPackage();
  lime::app::__registerPackage();
  lime::system::__registerPackage();
  lime::ui::__registerPackage();
  lime::utils::__registerPackage();
  lime::graphics::__registerPackage();
  lime::text::__registerPackage();
  // The openfl packages follow lime.ui and lime.text, so openfl.display.Window and
  // openfl.text.Font find their base classes already registered.
  openfl::__registerPackage();
  openfl::display::__registerPackage();
  openfl::text::__registerPackage();
  openfl::geom::__registerPackage();
  openfl::system::__registerPackage();
  openfl::net::__registerPackage();
  openfl::filesystem::__registerPackage();
  // Moving a package above the package of a class it derives from breaks the order this sequence
  // keeps.
  feathers::core::__registerPackage();
  feathers::controls::__registerPackage();
  feathers::controls::dataRenderers::__registerPackage();
  feathers::data::__registerPackage();
  feathers::events::__registerPackage();
  feathers::graphics::__registerPackage();
  feathers::layout::__registerPackage();
  feathers::skins::__registerPackage();
  feathers::text::__registerPackage();
  feathers::utils::__registerPackage();
  feathers::themes::__registerPackage();
}

}  // namespace kit
