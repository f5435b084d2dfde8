// Registers the classes of the package lime.text.
#include "KitRegistration.h"
#include "lime/text/Font.h"
#include "runtime/Reflect.h"

namespace lime::text {

void __registerPackage() {
  runtime::ClassBuilder<Font> b("lime.text.Font");
  b.var("name", &Font::name);
  b.constructor([](const runtime::Array& a) {
    return runtime::Dynamic(std::make_shared<Font>(runtime::Std::text(runtime::arg(a, 0))));
  });
}

}  // namespace lime::text
