/*
 * Registers Bytes as "haxe.io.Bytes" with a read-only length property and a size-taking
 * constructor.
 */
#include "runtime/Registration.h"

#include "runtime/Bytes.h"
#include "runtime/Reflect.h"

namespace runtime {

void registerRuntimeClasses() {
  ClassBuilder<Bytes> b("haxe.io.Bytes");
  b.property("length", [](Bytes& x) { return Dynamic(static_cast<int>(x.length())); });
  b.constructor([](const Array& a) {
    // A negative size allocates zero bytes.
    return Dynamic(Bytes::alloc(static_cast<std::size_t>(std::max(0, arg(a, 0).asInt()))));
  });
}

}  // namespace runtime
