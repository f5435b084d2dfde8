// Registers the classes of the package openfl.events.
#include "KitRegistration.h"
#include "openfl/events/ErrorEvent.h"
#include "openfl/events/Event.h"
#include "openfl/events/EventDispatcher.h"
#include "openfl/events/OutputProgressEvent.h"
#include "openfl/events/ProgressEvent.h"
#include "runtime/Reflect.h"

namespace openfl::events {

using runtime::arg;
using runtime::Array;
using runtime::ClassBuilder;
using runtime::Dynamic;

namespace {
template <class E>
void eventFields(ClassBuilder<E>& b) {
  b.var("type", &E::type).var("bubbles", &E::bubbles).var("cancelable", &E::cancelable)
      .var("eventPhase", &E::eventPhase)
      .var("target", [](E& e) { return Dynamic(e.target); }, nullptr)
      .var("currentTarget", [](E& e) { return Dynamic(e.currentTarget); }, nullptr);
}
std::string text(const Array& a, std::size_t i) { return runtime::Std::string(arg(a, i)); }
}  // namespace

void __registerPackage() {
  {
    ClassBuilder<EventDispatcher> b("openfl.events.EventDispatcher");
    b.constructor([](const Array& a) {
      auto t = arg(a, 0).asInstance();
      return Dynamic(t ? std::make_shared<EventDispatcher>(t) : std::make_shared<EventDispatcher>());
    });
    b.method("hasEventListener", 1, [](EventDispatcher& d, const Array& a) {
      return Dynamic(d.hasEventListener(text(a, 0)));
    });
    b.method("dispatchEvent", 1, [](EventDispatcher& d, const Array& a) {
      auto e = arg(a, 0).as<Event>();
      return Dynamic(e ? d.dispatchEvent(e) : false);
    });
  }
  {
    ClassBuilder<Event> b("openfl.events.Event");
    eventFields(b);
    b.constructor([](const Array& a) {
      return Dynamic(std::make_shared<Event>(text(a, 0), arg(a, 1).asBool(), arg(a, 2).asBool()));
    });
  }
  {
    ClassBuilder<ProgressEvent> b("openfl.events.ProgressEvent", runtime::requireClass("openfl.events.Event"));
    b.var("bytesLoaded", &ProgressEvent::bytesLoaded).var("bytesTotal", &ProgressEvent::bytesTotal);
    b.constructor([](const Array& a) {
      return Dynamic(std::make_shared<ProgressEvent>(text(a, 0), arg(a, 1).asBool(), arg(a, 2).asBool(),
                                                     arg(a, 3).asFloat(), arg(a, 4).asFloat()));
    });
  }
  {
    ClassBuilder<ErrorEvent> b("openfl.events.ErrorEvent", runtime::requireClass("openfl.events.Event"));
    b.var("text", [](ErrorEvent& e) { return Dynamic(e.text); }, nullptr).var("errorID", &ErrorEvent::errorID);
    b.constructor([](const Array& a) {
      return Dynamic(std::make_shared<ErrorEvent>(text(a, 0), arg(a, 1).asBool(), arg(a, 2).asBool(),
                                                  arg(a, 3).isNull() ? "" : text(a, 3), arg(a, 4).asInt()));
    });
  }
  {
    ClassBuilder<IOErrorEvent> b("openfl.events.IOErrorEvent", runtime::requireClass("openfl.events.ErrorEvent"));
    b.constructor([](const Array& a) {
      return Dynamic(std::make_shared<IOErrorEvent>(text(a, 0), arg(a, 1).asBool(), arg(a, 2).asBool(),
                                                    arg(a, 3).isNull() ? "" : text(a, 3), arg(a, 4).asInt()));
    });
  }
  {
    ClassBuilder<OutputProgressEvent> b("openfl.events.OutputProgressEvent",
                                        runtime::requireClass("openfl.events.Event"));
    b.var("bytesPending", &OutputProgressEvent::bytesPending).var("bytesTotal", &OutputProgressEvent::bytesTotal);
    b.constructor([](const Array& a) {
      return Dynamic(std::make_shared<OutputProgressEvent>(text(a, 0), arg(a, 1).asBool(), arg(a, 2).asBool(),
                                                           arg(a, 3).asFloat(), arg(a, 4).asFloat()));
    });
  }
}

}  // namespace openfl::events
