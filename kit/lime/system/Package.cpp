// Registers the classes of the package lime.system.
#include "KitRegistration.h"
#include "lime/system/System.h"
#include "runtime/Reflect.h"

namespace lime::system {

using runtime::arg;
using runtime::Array;
using runtime::Dynamic;

namespace {
// System has static members only; this names it for reflection.
struct SystemClass : runtime::Object {};
}  // namespace

void __registerPackage() {
  runtime::ClassBuilder<SystemClass> b("lime.system.System");
  b.staticMethod("__registerEntryPoint", 2, [](const Array& a) {
    System::__registerEntryPoint(runtime::Std::string(arg(a, 0)), arg(a, 1));
    return Dynamic();
  });
  b.staticMethod("__parseArguments", 1, [](const Array& a) {
    System::__parseArguments(arg(a, 0));
    return Dynamic();
  });
  b.staticMethod("exit", 1, [](const Array& a) {
    System::exit(arg(a, 0).asInt());
    return Dynamic();
  });
}

}  // namespace lime::system
