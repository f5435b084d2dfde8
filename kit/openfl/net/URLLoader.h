#pragma once
// Downloads one URL on the kit's HTTP worker and reports on the main thread:
// "progress" (ProgressEvent; bytesTotal 0 when the server sends no length;
// the last one before "complete" has the full count), then "complete" with
// `data` set, or "ioError" (IOErrorEvent naming the URL and the cause).
// Only https, also across redirects; only a whole, plain 200 answer
// completes, anything else is a failure (see native/HttpClient.h). While a
// transfer runs the loader keeps itself alive.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "openfl/events/EventDispatcher.h"
#include "openfl/net/URLLoaderDataFormat.h"
#include "openfl/net/URLRequest.h"
#include "runtime/Dynamic.h"

namespace kit::native {
struct HttpTransfer;
}

namespace openfl::net {

class URLLoader : public openfl::events::EventDispatcher {
public:
  // With a request the transfer starts on the loop's next turn (the loader
  // has to be held by a shared_ptr by then to keep itself alive).
  explicit URLLoader(const std::shared_ptr<URLRequest>& request = nullptr);
  ~URLLoader() override;

  std::string dataFormat = URLLoaderDataFormat::TEXT;
  // After "complete": a String (text) or an openfl::utils::ByteArray (binary).
  runtime::Dynamic data;
  double bytesLoaded = 0, bytesTotal = 0;
  // A response of more bytes than this (0: no limit) is a failed transfer,
  // ended as soon as its length is announced or reached (kit extension).
  std::uint64_t maxBytes = 0;
  // The whole transfer must end within this many seconds (0: no deadline;
  // kit extension).
  long deadlineSeconds = 0;
  // Kit extension: a request started ahead of the step that handles it.
  // While held, the loader keeps what its transfer reports (the latest
  // progress, then the end) instead of dispatching it; releaseEvents()
  // dispatches what was kept, in order, on a later turn of the loop, and
  // from then on events flow as usual. Takes effect at the next load.
  bool holdEvents = false;
  // While held, a body that proves larger than this (0: any size) is not
  // fetched on: the transfer is dropped, and releaseEvents() makes the
  // request again, as a plain one. What is fetched ahead stays small.
  std::uint64_t holdLimit = 0;
  // After "ioError": why the transfer failed, in plain words (kit extension).
  std::string failure;

  void load(const std::shared_ptr<URLRequest>& request);
  // Stops the current transfer; it sends no further event.
  void close();
  void releaseEvents();

  inline static const std::string STREAM_ERROR = "Error #2032: Stream Error. URL: ";
  // A binary body longer than this waits in a temporary file in the
  // application storage folder rather than on the heap; `data` reads the
  // same either way.
  static constexpr std::size_t SPILL_ABOVE = 8u << 20;

private:
  // Dispatches an event of the transfer, or keeps it while held.
  void deliver(const openfl::events::EventPtr& event);

  std::shared_ptr<kit::native::HttpTransfer> transfer_;
  unsigned generation_ = 0;
  bool holding_ = false;
  bool releasing_ = false;
  bool dropped_ = false;  // the held transfer was dropped: released, it starts again
  std::shared_ptr<URLRequest> request_;
  std::vector<openfl::events::EventPtr> held_;
  // Cleared by the destructor: a deferred first load then does nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
using URLLoaderPtr = std::shared_ptr<URLLoader>;

}  // namespace openfl::net
