// Registers the classes of the package openfl.geom.
#include "KitRegistration.h"
#include "openfl/geom/Point.h"
#include "runtime/Reflect.h"

namespace openfl::geom {

void __registerPackage() {
  runtime::ClassBuilder<Point> b("openfl.geom.Point");
  b.var("x", &Point::x).var("y", &Point::y);
  b.constructor([](const runtime::Array& a) {
    return runtime::Dynamic(std::make_shared<Point>(runtime::arg(a, 0).asFloat(), runtime::arg(a, 1).asFloat()));
  });
}

}  // namespace openfl::geom
