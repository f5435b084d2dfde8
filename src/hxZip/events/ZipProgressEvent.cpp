/*
 * Gives ZipProgressEvent its PROGRESS_OUT type string and registers it with the runtime as a
 * subclass of openfl.events.Event, exposing the entry record and both byte counts as fields.
 */
#include "hxZip/events/ZipProgressEvent.h"

#include "hxZip/zip/ZipObject.h"
#include "runtime/Reflect.h"

namespace hxZip::events {

std::string ZipProgressEvent::PROGRESS_OUT;

// PROGRESS_OUT holds no type name until this has run.
void ZipProgressEvent::__boot() { PROGRESS_OUT = "progressOut"; }

void ZipProgressEvent::__register() {
  using runtime::arg;
  using runtime::Array;
  using runtime::Dynamic;
  runtime::ClassBuilder<ZipProgressEvent> b("hxZip.events.ZipProgressEvent",
                                            runtime::requireClass("openfl.events.Event"));
  b.staticVar("PROGRESS_OUT", &PROGRESS_OUT);
  b.var("zipObject", &ZipProgressEvent::zipObject);
  b.var("bytesTotal", &ZipProgressEvent::bytesTotal);
  b.var("bytesPending", &ZipProgressEvent::bytesPending);
  // Argument 0 is the type, 1 the entry record, and 2 and 3 the total and pending byte counts,
  // read as floats.
  b.constructor([](const Array& a) {
    return Dynamic(std::make_shared<ZipProgressEvent>(runtime::Std::string(arg(a, 0)),
                                                      arg(a, 1).as<hxZip::zip::ZipObject>(), arg(a, 2).asFloat(),
                                                      arg(a, 3).asFloat()));
  });
}

}  // namespace hxZip::events
