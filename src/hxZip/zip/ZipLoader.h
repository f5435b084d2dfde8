#pragma once
// Turns the bytes of a zip archive into an archive object and announces it
// with a ZipEvent "complete" (sent before loadBytes returns). load() fetches
// the bytes first; a failed request is passed on as the URL loader's own
// "ioError" event.

#include <memory>

#include "hxZip/zip/ZipFile.h"
#include "openfl/events/EventDispatcher.h"
#include "openfl/net/URLLoader.h"
#include "openfl/net/URLRequest.h"
#include "openfl/utils/ByteArray.h"

namespace hxZip::zip {

class ZipLoader : public openfl::events::EventDispatcher {
public:
  ZipLoader() = default;

  std::shared_ptr<openfl::net::URLLoader> __loader;

  void load(const std::shared_ptr<openfl::net::URLRequest>& request);
  void loader_onError(const openfl::events::EventPtr& e);
  void loader_onComplete(const openfl::events::EventPtr& e);
  // Throws the zip reader's failure; no event is sent then.
  void loadBytes(const openfl::utils::ByteArrayPtr& data);

  static void __register();

private:
  // The URL loader's listeners, which hold this loader until its transfer ends.
  openfl::events::Listener onLoaderComplete_, onLoaderError_;
  void releaseLoaderListeners();
};
using ZipLoaderPtr = std::shared_ptr<ZipLoader>;

}  // namespace hxZip::zip
