#include "openfl/net/URLLoader.h"

#include <atomic>

#include "native/HttpClient.h"
#include "native/Loop.h"
#include "openfl/events/ErrorEvent.h"
#include "openfl/events/Event.h"
#include "openfl/events/ProgressEvent.h"
#include "openfl/filesystem/File.h"
#include "openfl/utils/ByteArray.h"

namespace openfl::net {

using kit::native::Loop;
using openfl::events::Event;
using openfl::events::IOErrorEvent;
using openfl::events::ProgressEvent;

namespace {

// Counts shared by the worker and the main thread. At most one progress
// event waits in the loop at a time; it reads the counts when it runs, so
// it always shows the latest.
struct Counts {
  std::atomic<double> loaded{0};
  std::atomic<double> total{0};
  std::atomic<bool> progressQueued{false};
};

// The URL as an error text shows it: control characters (a URL refused for
// them) written as \xNN, so that the text stays one readable line.
std::string shown(const std::string& url) {
  std::string out;
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

URLLoader::URLLoader(const std::shared_ptr<URLRequest>& request) {
  if (!request) return;
  Loop::main().post([self = this, alive = alive_, request] {
    if (!*alive) return;
    if (auto me = std::static_pointer_cast<URLLoader>(self->weak_from_this().lock())) me->load(request);
  });
}

URLLoader::~URLLoader() {
  *alive_ = false;
  if (transfer_) kit::native::HttpClient::shared().cancel(transfer_);
}

void URLLoader::load(const std::shared_ptr<URLRequest>& request) {
  close();
  unsigned generation = ++generation_;
  auto self = std::static_pointer_cast<URLLoader>(shared_from_this());
  std::string url = request && request->url ? *request->url : std::string();
  bytesLoaded = bytesTotal = 0;
  failure.clear();
  holding_ = holdEvents;
  dropped_ = false;
  request_ = request;

  auto body = std::make_shared<std::vector<std::uint8_t>>();
  auto counts = std::make_shared<Counts>();
  auto transfer = std::make_shared<kit::native::HttpTransfer>();
  transfer->url = url;
  transfer->body = body.get();
  transfer->maxBytes = maxBytes;
  transfer->deadlineSeconds = deadlineSeconds;
  if (dataFormat == URLLoaderDataFormat::BINARY) {
    // Large binary bodies (game archives, big game files) wait in the
    // storage folder, not on the heap.
    transfer->spillAbove = SPILL_ABOVE;
    transfer->spillFolder = openfl::filesystem::File::applicationStorageDirectory()->get_nativePath();
  }
  if (holding_) {
    transfer->hold = kit::native::HttpTransfer::HELD;
    transfer->holdLimit = holdLimit;
  }
  kit::native::HttpTransfer* worker = transfer.get();

  // Shows the latest counts; clears the flag before reading them, so that
  // a worker that finds it still set knows this event shows what it stored.
  auto progress = [self, counts, generation] {
    counts->progressQueued = false;
    if (self->generation_ != generation) return;
    self->bytesLoaded = counts->loaded;
    self->bytesTotal = counts->total;
    self->deliver(
        std::make_shared<ProgressEvent>(ProgressEvent::PROGRESS, false, false, self->bytesLoaded, self->bytesTotal));
  };
  auto postProgress = [counts, progress] {
    if (!counts->progressQueued.exchange(true)) Loop::main().post(progress);
  };
  transfer->onProgress = [counts, postProgress](double loaded, double total) {
    counts->loaded = loaded;
    counts->total = total;
    postProgress();
  };
  transfer->onDone = [self, body, counts, progress, generation, url, worker](bool ok, const std::string& error) {
    // The last progress event (with the full count) comes right before
    // "complete": in the same task, unless one is already on its way.
    const bool progressFirst = ok && !counts->progressQueued.exchange(true);
    // Runs on the worker while it still holds the transfer.
    std::shared_ptr<const runtime::ByteSource> spilled = std::move(worker->spilled);
    const bool dropped = worker->hold.load() == kit::native::HttpTransfer::DROPPED;
    Loop::main().post([self, body, spilled, generation, ok, error, url, progress, progressFirst, dropped] {
      if (progressFirst) progress();
      if (self->generation_ != generation) return;
      self->transfer_.reset();
      if (dropped) {
        self->dropped_ = true;  // nothing to tell: it starts again when released
        return;
      }
      if (!ok) {
        self->failure = error;
        self->deliver(std::make_shared<IOErrorEvent>(IOErrorEvent::IO_ERROR, false, false,
                                                     STREAM_ERROR + shown(url) + " (" + error + ")"));
        return;
      }
      {
        // Gone before the listeners run: a text body is kept once, as text.
        runtime::ByteStore bytes =
            spilled ? runtime::ByteStore::window(spilled, 0, spilled->size()) : runtime::ByteStore(std::move(*body));
        if (self->dataFormat == URLLoaderDataFormat::BINARY) {
          self->data = runtime::Dynamic(openfl::utils::ByteArray::fromBytes(std::move(bytes)));
        } else {
          self->data = runtime::Dynamic(std::string(bytes.begin(), bytes.end()));
        }
      }
      self->deliver(std::make_shared<Event>(Event::COMPLETE));
    });
  };
  transfer_ = transfer;
  kit::native::HttpClient::shared().start(transfer);
}

void URLLoader::deliver(const openfl::events::EventPtr& event) {
  if (!holding_) {
    dispatchEvent(event);
    return;
  }
  // Progress events carry running counts: only the latest one matters.
  if (!held_.empty() && held_.back()->type == ProgressEvent::PROGRESS && event->type == ProgressEvent::PROGRESS)
    held_.back() = event;
  else
    held_.push_back(event);
}

void URLLoader::releaseEvents() {
  if (!holding_ || releasing_) return;
  releasing_ = true;
  // From here on the transfer is fetched on whatever its size, unless it
  // was dropped for it already.
  bool dropped = dropped_;
  if (transfer_) {
    int held = kit::native::HttpTransfer::HELD;
    if (!transfer_->hold.compare_exchange_strong(held, kit::native::HttpTransfer::RELEASED))
      dropped = dropped || held == kit::native::HttpTransfer::DROPPED;
  }
  // Events already on their way through the loop are kept until this runs,
  // so that none overtakes what was kept before it.
  auto self = std::static_pointer_cast<URLLoader>(shared_from_this());
  Loop::main().post([self, generation = generation_, dropped] {
    if (self->generation_ != generation) return;
    if (dropped) {
      // What it kept was the dropped transfer's: the request starts afresh.
      self->holdEvents = false;
      self->load(self->request_);
      return;
    }
    self->holding_ = self->releasing_ = false;
    auto events = std::move(self->held_);
    self->held_.clear();
    for (auto& e : events) {
      if (self->generation_ != generation) return;  // a listener closed or reloaded it
      self->dispatchEvent(e);
    }
  });
}

void URLLoader::close() {
  holding_ = releasing_ = false;
  held_.clear();
  ++generation_;
  if (transfer_) kit::native::HttpClient::shared().cancel(transfer_);
  transfer_.reset();
}

}  // namespace openfl::net
