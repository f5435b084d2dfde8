// Registers the classes of the package openfl.system.
#include "KitRegistration.h"
#include "openfl/system/Capabilities.h"
#include "runtime/Reflect.h"

namespace openfl::system {

namespace {
// A class with static members only, named for reflection.
struct CapabilitiesClass : runtime::Object {};
}  // namespace

void __registerPackage() {
  runtime::ClassBuilder<CapabilitiesClass> b("openfl.system.Capabilities");
  b.staticVar("screenResolutionX", [] { return runtime::Dynamic(Capabilities::get_screenResolutionX()); }, nullptr);
  b.staticVar("screenResolutionY", [] { return runtime::Dynamic(Capabilities::get_screenResolutionY()); }, nullptr);
}

}  // namespace openfl::system
