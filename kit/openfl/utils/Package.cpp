// Registers the classes of the package openfl.utils.
#include "KitRegistration.h"
#include "openfl/utils/Assets.h"
#include "openfl/utils/ByteArray.h"
#include "runtime/Reflect.h"

namespace openfl::utils {

using runtime::Array;
using runtime::Dynamic;

namespace {
// Assets has static members only; this names it for reflection.
struct AssetsClass : runtime::Object {};
}  // namespace

void __registerPackage() {
  {
    // Assets has no instances, so a member-less object type carries its reflected name and static
    // method.
    runtime::ClassBuilder<AssetsClass> b("openfl.utils.Assets");
    b.staticMethod("getBitmapData", 2, [](const Array& a) {
      // A null second argument means true, as the C++ default does.
      bool useCache = runtime::arg(a, 1).isNull() ? true : runtime::arg(a, 1).asBool();
      return Dynamic(Assets::getBitmapData(runtime::Std::string(runtime::arg(a, 0)), useCache));
    });
  }
  runtime::ClassBuilder<ByteArray> b("openfl.utils.ByteArray", runtime::Type::resolveClass("haxe.io.Bytes"));
  b.property("length", [](ByteArray& a) { return Dynamic(static_cast<int>(a.getLength())); },
             [](ByteArray& a, const Dynamic& v) { a.setLength(static_cast<std::size_t>(std::max(0, v.asInt()))); });
  b.property("position", [](ByteArray& a) { return Dynamic(static_cast<int>(a.position)); },
             [](ByteArray& a, const Dynamic& v) { a.position = static_cast<std::size_t>(std::max(0, v.asInt())); });
  b.property("bytesAvailable", [](ByteArray& a) { return Dynamic(static_cast<int>(a.bytesAvailable())); });
  b.constructor([](const Array& a) {
    // A negative length argument gives an empty array.
    return Dynamic(std::make_shared<ByteArray>(static_cast<std::size_t>(std::max(0, runtime::arg(a, 0).asInt()))));
  });
}

}  // namespace openfl::utils
