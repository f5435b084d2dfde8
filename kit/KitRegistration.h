/*
 * Declares each kit package's registration function, spread over the openfl, lime and feathers
 * namespaces, and the kit-wide entry that calls them all. These declarations let
 * KitRegistration.cpp call functions that are defined with their own packages. A package added
 * here also needs a call in registerKitClasses, placed after the packages of its base classes.
 */
#pragma once
// Registration of the kit's classes under their dotted names. The process
// entry calls registerKitClasses once, before the program's classes.

namespace openfl::events { void __registerPackage(); }
namespace openfl::utils { void __registerPackage(); }
namespace openfl { void __registerPackage(); }
namespace openfl::display { void __registerPackage(); }
namespace openfl::text { void __registerPackage(); }
namespace openfl::geom { void __registerPackage(); }
namespace openfl::system { void __registerPackage(); }
namespace openfl::net { void __registerPackage(); }
namespace openfl::filesystem { void __registerPackage(); }
namespace lime::app { void __registerPackage(); }
namespace lime::system { void __registerPackage(); }
namespace lime::ui { void __registerPackage(); }
namespace lime::utils { void __registerPackage(); }
namespace lime::graphics { void __registerPackage(); }
namespace lime::text { void __registerPackage(); }
namespace feathers::core { void __registerPackage(); }
namespace feathers::controls { void __registerPackage(); }
namespace feathers::controls::dataRenderers { void __registerPackage(); }
namespace feathers::data { void __registerPackage(); }
namespace feathers::events { void __registerPackage(); }
namespace feathers::graphics { void __registerPackage(); }
namespace feathers::layout { void __registerPackage(); }
namespace feathers::skins { void __registerPackage(); }
namespace feathers::text { void __registerPackage(); }
namespace feathers::utils { void __registerPackage(); }
namespace feathers::themes { void __registerPackage(); }

namespace kit {
// Takes no arguments and returns nothing; the order of the package calls is fixed in its
// definition, so a caller only decides when it runs.
void registerKitClasses();
}
