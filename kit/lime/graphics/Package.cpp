// Registers the classes of the package lime.graphics.
#include "KitRegistration.h"
#include "lime/graphics/Image.h"
#include "runtime/Reflect.h"

namespace lime::graphics {

void __registerPackage() {
  // Exposes width and height as fields and fromBytes as a one-argument static method; fromFile is
  // not registered.
  runtime::ClassBuilder<Image> b("lime.graphics.Image");
  b.var("width", &Image::width).var("height", &Image::height);
  b.staticMethod("fromBytes", 1, [](const runtime::Array& a) {
    return runtime::Dynamic(Image::fromBytes(runtime::arg(a, 0).as<runtime::Bytes>()));
  });
}

}  // namespace lime::graphics
