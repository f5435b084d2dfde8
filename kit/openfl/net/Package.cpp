// Registers the classes of the package openfl.net.
#include "KitRegistration.h"
#include "openfl/net/URLLoader.h"
#include "openfl/net/URLLoaderDataFormat.h"
#include "openfl/net/URLRequest.h"
#include "runtime/Reflect.h"

namespace openfl::net {

using runtime::arg;
using runtime::Array;
using runtime::ClassBuilder;
using runtime::Dynamic;

// Registers the three format names, URLRequest with its url, and URLLoader on top of
// EventDispatcher.
void __registerPackage() {
  {
    ClassBuilder<URLLoaderDataFormat> b("openfl.net.URLLoaderDataFormat");
    b.staticVar("BINARY", [] { return Dynamic(URLLoaderDataFormat::BINARY); }, nullptr);
    b.staticVar("TEXT", [] { return Dynamic(URLLoaderDataFormat::TEXT); }, nullptr);
    b.staticVar("VARIABLES", [] { return Dynamic(URLLoaderDataFormat::VARIABLES); }, nullptr);
  }
  {
    ClassBuilder<URLRequest> b("openfl.net.URLRequest");
    b.var("url", &URLRequest::url);
    // The first argument is converted by runtime::Std::text into the optional url; load() requests
    // an empty URL when url is unset.
    b.constructor([](const Array& a) { return Dynamic(std::make_shared<URLRequest>(runtime::Std::text(arg(a, 0)))); });
  }
  {
    ClassBuilder<URLLoader> b("openfl.net.URLLoader", runtime::requireClass("openfl.events.EventDispatcher"));
    // dataFormat is read by load() twice: when the transfer starts, to spill large binary bodies,
    // and when the body arrives, to decide how data is decoded.
    b.var("dataFormat", &URLLoader::dataFormat);
    b.var("data", &URLLoader::data);
    b.var("bytesLoaded", &URLLoader::bytesLoaded);
    b.var("bytesTotal", &URLLoader::bytesTotal);
    b.method("load", 1, [](URLLoader& l, const Array& a) {
      l.load(arg(a, 0).as<URLRequest>());
      return Dynamic();
    });
    b.method("close", 0, [](URLLoader& l, const Array&) {
      l.close();
      return Dynamic();
    });
    // Given a URLRequest, the URLLoader constructor defers the load to the loop's next turn, so
    // the shared_ptr made here already holds the loader by then.
    b.constructor([](const Array& a) { return Dynamic(std::make_shared<URLLoader>(arg(a, 0).as<URLRequest>())); });
  }
}

}  // namespace openfl::net
