// Registers the classes of the package feathers.events.
#include "KitRegistration.h"
#include "feathers/events/TriggerEvent.h"
#include "runtime/Reflect.h"

namespace feathers::events {

void __registerPackage() {
  using runtime::Dynamic;
  // TRIGGER is read-only to scripts.
  runtime::ClassBuilder<TriggerEvent>("feathers.events.TriggerEvent",
                                      runtime::requireClass("openfl.events.Event"))
      .staticVar("TRIGGER", [] { return Dynamic(TriggerEvent::TRIGGER); }, nullptr)
      .constructor([](const runtime::Array& a) {
        // A first argument that Std::text gives no text for makes a "trigger" event.
        auto type = runtime::Std::text(runtime::arg(a, 0)).value_or(TriggerEvent::TRIGGER);
        // The second and third arguments become bubbles and cancelable, both read with asBool.
        return Dynamic(std::make_shared<TriggerEvent>(type, runtime::arg(a, 1).asBool(), runtime::arg(a, 2).asBool()));
      });
}

}  // namespace feathers::events
