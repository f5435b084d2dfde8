#include "hxZip/zip/ZipLoader.h"

#include "hxZip/events/ZipEvent.h"
#include "openfl/events/ErrorEvent.h"
#include "openfl/events/Event.h"
#include "openfl/net/URLLoaderDataFormat.h"
#include "runtime/Reflect.h"

namespace hxZip::zip {

using openfl::events::EventPtr;
using openfl::events::Listener;

void ZipLoader::load(const std::shared_ptr<openfl::net::URLRequest>& request) {
  __loader = std::make_shared<openfl::net::URLLoader>();
  __loader->dataFormat = openfl::net::URLLoaderDataFormat::BINARY;
  // The URL loader's listeners hold this loader, so a loader that its caller
  // lets go of still delivers its result (the URL loader keeps itself alive
  // while its transfer runs).
  auto self = std::static_pointer_cast<ZipLoader>(shared_from_this());
  onLoaderComplete_ = Listener([self](const EventPtr& e) {
    auto keep = self;  // the listener itself goes in releaseLoaderListeners
    keep->loader_onComplete(e);
  });
  onLoaderError_ = Listener([self](const EventPtr& e) {
    auto keep = self;
    keep->loader_onError(e);
  });
  __loader->addEventListener(openfl::events::Event::COMPLETE, onLoaderComplete_);
  __loader->addEventListener(openfl::events::IOErrorEvent::IO_ERROR, onLoaderError_);
  __loader->load(request);
}

// Once the transfer has ended the listeners let go of this loader, so the
// pair of loaders does not keep itself alive for good.
void ZipLoader::releaseLoaderListeners() {
  if (__loader && onLoaderComplete_) {
    __loader->removeEventListener(openfl::events::Event::COMPLETE, onLoaderComplete_);
    __loader->removeEventListener(openfl::events::IOErrorEvent::IO_ERROR, onLoaderError_);
  }
  onLoaderComplete_ = Listener();
  onLoaderError_ = Listener();
}

void ZipLoader::loader_onError(const EventPtr& e) {
  releaseLoaderListeners();
  dispatchEvent(e);
}

void ZipLoader::loader_onComplete(const EventPtr&) {
  releaseLoaderListeners();
  loadBytes(__loader ? __loader->data.as<openfl::utils::ByteArray>() : nullptr);
}

void ZipLoader::loadBytes(const openfl::utils::ByteArrayPtr& data) {
  auto zip = std::make_shared<ZipFile>();
  zip->__unpack(data);
  dispatchEvent(std::make_shared<hxZip::events::ZipEvent>(hxZip::events::ZipEvent::COMPLETE, zip));
}

void ZipLoader::__register() {
  using runtime::arg;
  using runtime::Array;
  using runtime::Dynamic;
  runtime::ClassBuilder<ZipLoader> b("hxZip.zip.ZipLoader", runtime::requireClass("openfl.events.EventDispatcher"));
  b.var("__loader", &ZipLoader::__loader);
  b.method("load", 1, [](ZipLoader& l, const Array& a) {
    l.load(arg(a, 0).as<openfl::net::URLRequest>());
    return Dynamic();
  });
  b.method("loader_onError", 1, [](ZipLoader& l, const Array& a) {
    l.loader_onError(arg(a, 0).as<openfl::events::Event>());
    return Dynamic();
  });
  b.method("loader_onComplete", 1, [](ZipLoader& l, const Array& a) {
    l.loader_onComplete(arg(a, 0).as<openfl::events::Event>());
    return Dynamic();
  });
  b.method("loadBytes", 1, [](ZipLoader& l, const Array& a) {
    l.loadBytes(arg(a, 0).as<openfl::utils::ByteArray>());
    return Dynamic();
  });
  b.constructor([](const Array&) { return Dynamic(std::make_shared<ZipLoader>()); });
}

}  // namespace hxZip::zip
