/*
 * Gives ZipEvent its static COMPLETE type string and registers the class with the runtime by name,
 * as a subclass of openfl.events.Event.
 */
#include "hxZip/events/ZipEvent.h"

#include "hxZip/zip/ZipFile.h"
#include "runtime/Reflect.h"

namespace hxZip::events {

std::string ZipEvent::COMPLETE;

// COMPLETE holds no type name until __boot has run.
void ZipEvent::__boot() { COMPLETE = "complete"; }

void ZipEvent::__register() {
  using runtime::arg;
  using runtime::Array;
  using runtime::Dynamic;
  runtime::ClassBuilder<ZipEvent> b("hxZip.events.ZipEvent", runtime::requireClass("openfl.events.Event"));
  b.staticVar("COMPLETE", &COMPLETE);
  b.var("zipFile", &ZipEvent::zipFile);
  b.constructor([](const Array& a) {
    // Argument 0 becomes the event type and argument 1 the archive object.
    return Dynamic(std::make_shared<ZipEvent>(runtime::Std::string(arg(a, 0)), arg(a, 1).as<hxZip::zip::ZipFile>()));
  });
}

}  // namespace hxZip::events
