// Registers the classes of the package openfl.events.
#include "KitRegistration.h"
#include "openfl/events/ErrorEvent.h"
#include "openfl/events/Event.h"
#include "openfl/events/EventDispatcher.h"
#include "openfl/events/FullScreenEvent.h"
#include "openfl/events/MouseEvent.h"
#include "openfl/events/OutputProgressEvent.h"
#include "openfl/events/ProgressEvent.h"
#include "openfl/events/UncaughtErrorEvent.h"
#include "runtime/Reflect.h"

namespace openfl::events {

using runtime::arg;
using runtime::Array;
using runtime::ClassBuilder;
using runtime::Dynamic;

namespace {
// Registers the fields every event shares on the given class builder. target and currentTarget get
// a getter that wraps them in Dynamic and a null setter in place of a member pointer.
template <class E>
void eventFields(ClassBuilder<E>& b) {
  b.var("type", &E::type).var("bubbles", &E::bubbles).var("cancelable", &E::cancelable)
      .var("eventPhase", &E::eventPhase)
      .var("target", [](E& e) { return Dynamic(e.target); }, nullptr)
      .var("currentTarget", [](E& e) { return Dynamic(e.currentTarget); }, nullptr);
}
// Converts argument i to text through Std::string; used for event types and messages.
std::string text(const Array& a, std::size_t i) { return runtime::Std::string(arg(a, i)); }
}  // namespace

// Each block describes one class to the runtime: its script name, its parent looked up by name,
// its fields and a constructor that takes the script's argument array. Parents are registered
// ahead of the children that look them up: Event before its subclasses, and ErrorEvent before
// IOErrorEvent and UncaughtErrorEvent.
void __registerPackage() {
  {
    ClassBuilder<EventDispatcher> b("openfl.events.EventDispatcher");
    b.constructor([](const Array& a) {
      // When the first argument is an object, the dispatcher reports that object as the target of
      // its events; otherwise it reports itself.
      auto t = arg(a, 0).asInstance();
      return Dynamic(t ? std::make_shared<EventDispatcher>(t) : std::make_shared<EventDispatcher>());
    });
    b.method("hasEventListener", 1, [](EventDispatcher& d, const Array& a) {
      return Dynamic(d.hasEventListener(text(a, 0)));
    });
    // An argument that is not an Event is not dispatched, and the call returns false.
    b.method("dispatchEvent", 1, [](EventDispatcher& d, const Array& a) {
      auto e = arg(a, 0).as<Event>();
      return Dynamic(e ? d.dispatchEvent(e) : false);
    });
  }
  {
    ClassBuilder<Event> b("openfl.events.Event");
    // The shared fields are added on Event alone; each subclass names Event, directly or through
    // ErrorEvent, as its parent.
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
    // text gets only a getter that copies it into a Dynamic, while errorID is bound to the member
    // directly.
    b.var("text", [](ErrorEvent& e) { return Dynamic(e.text); }, nullptr).var("errorID", &ErrorEvent::errorID);
    b.constructor([](const Array& a) {
      // A null message becomes an empty string instead of going through text().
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
  {
    ClassBuilder<MouseEvent> b("openfl.events.MouseEvent", runtime::requireClass("openfl.events.Event"));
    b.var("localX", &MouseEvent::localX).var("localY", &MouseEvent::localY);
    // stageX and stageY have no constructor argument, so script reaches them only through these
    // fields.
    b.var("stageX", &MouseEvent::stageX).var("stageY", &MouseEvent::stageY);
    b.var("buttonDown", &MouseEvent::buttonDown).var("delta", &MouseEvent::delta);
    b.var("ctrlKey", &MouseEvent::ctrlKey).var("altKey", &MouseEvent::altKey).var("shiftKey", &MouseEvent::shiftKey);
    b.constructor([](const Array& a) {
      // A missing bubbles argument gives true, matching MouseEvent's own default.
      bool bubbles = arg(a, 1).isNull() ? true : arg(a, 1).asBool();
      return Dynamic(std::make_shared<MouseEvent>(text(a, 0), bubbles, arg(a, 2).asBool(), arg(a, 3).asFloat(),
                                                  arg(a, 4).asFloat(), arg(a, 5).asInstance(), arg(a, 6).asBool(),
                                                  arg(a, 7).asBool(), arg(a, 8).asBool(), arg(a, 9).asBool(),
                                                  arg(a, 10).asInt()));
    });
  }
  {
    ClassBuilder<UncaughtErrorEvent> b("openfl.events.UncaughtErrorEvent",
                                       runtime::requireClass("openfl.events.ErrorEvent"));
    b.var("error", &UncaughtErrorEvent::error);
    b.constructor([](const Array& a) {
      // Both bubbles and cancelable default to true when not given, as in the C++ constructor.
      bool bubbles = arg(a, 1).isNull() ? true : arg(a, 1).asBool();
      bool cancelable = arg(a, 2).isNull() ? true : arg(a, 2).asBool();
      // The fourth argument is stored unchanged as the thrown value.
      return Dynamic(std::make_shared<UncaughtErrorEvent>(text(a, 0), bubbles, cancelable, arg(a, 3)));
    });
  }
  {
    ClassBuilder<FullScreenEvent> b("openfl.events.FullScreenEvent", runtime::requireClass("openfl.events.Event"));
    b.var("fullScreen", &FullScreenEvent::fullScreen).var("interactive", &FullScreenEvent::interactive);
    b.constructor([](const Array& a) {
      return Dynamic(std::make_shared<FullScreenEvent>(text(a, 0), arg(a, 1).asBool(), arg(a, 2).asBool(),
                                                       arg(a, 3).asBool(), arg(a, 4).asBool()));
    });
  }
}

}  // namespace openfl::events
