#include "native/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "native/Loop.h"
#include "native/Spin.h"
#include "runtime/BuildSettings.h"

#include "native/ServerCheck.h"

namespace kit::native {

namespace {

struct Active {
  std::shared_ptr<HttpTransfer> transfer;
  CURL* easy = nullptr;
  double loaded = 0;
  double total = 0;
  bool progressDue = false;  // pieces arrived since the last report
  bool reserved = false;
  std::string failure;  // why a callback stopped the transfer
  char error[CURL_ERROR_SIZE] = {0};
};

// The callbacks may hold main-thread objects (the loader itself), so they
// are destroyed there.
void releaseOnMain(HttpTransfer& t) {
  auto progress = std::move(t.onProgress);
  auto done = std::move(t.onDone);
  t.onProgress = nullptr;
  t.onDone = nullptr;
  Loop::main().post([p = std::move(progress), d = std::move(done)] {});
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* a = static_cast<Active*>(user);
  size_t n = size * count;
  // A new status line starts a new response (after a redirect): only the
  // last response's body is kept.
  if (n >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
    auto& t = *a->transfer;
    t.body->clear();
    std::string error;
    if (t.spilled && !t.spilled->truncate(error)) {
      a->failure = error;
      return 0;
    }
    a->loaded = 0;
    a->reserved = false;
  }
  return n;
}

// Moves the body to a temporary file once it is known to be large: the
// heap never holds more than the spill threshold of it.
bool spillIfLarge(Active& a, curl_off_t length, size_t incoming) {
  auto& t = *a.transfer;
  if (t.spilled || t.spillAbove == 0) return true;
  bool large = (length > 0 && static_cast<std::uint64_t>(length) > t.spillAbove) ||
               t.body->size() + incoming > t.spillAbove;
  if (!large) return true;
  std::string error;
  auto file = TemporaryFile::create(t.spillFolder, error);
  if (!file || !file->append(t.body->data(), t.body->size(), error)) {
    a.failure = error;
    return false;
  }
  std::vector<std::uint8_t>().swap(*t.body);
  t.spilled = std::move(file);
  return true;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* a = static_cast<Active*>(user);
  size_t n = size * count;
  auto& t = *a->transfer;
  if (t.cancelled) return 0;
  curl_off_t length = -1;
  curl_easy_getinfo(a->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (t.maxBytes > 0 && ((length > 0 && static_cast<std::uint64_t>(length) > t.maxBytes) ||
                         static_cast<std::uint64_t>(a->loaded) + n > t.maxBytes)) {
    a->failure = "response larger than " + std::to_string(t.maxBytes) + " bytes";
    return 0;
  }
  if (!spillIfLarge(*a, length, n)) return 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
  if (t.spilled) {
    std::string error;
    if (!t.spilled->append(bytes, n, error)) {
      a->failure = error;
      return 0;
    }
  } else {
    try {
      if (!a->reserved) {
        // Room for the announced length at once: no regrowth of the body.
        a->reserved = true;
        if (length > 0) t.body->reserve(static_cast<size_t>(length));
      }
      t.body->insert(t.body->end(), bytes, bytes + n);
    } catch (const std::exception&) {
      // A body too large for memory ends this transfer, not the process.
      a->failure = "out of memory for the response body";
      return 0;
    }
  }
  a->loaded += static_cast<double>(n);
  a->total = length > 0 ? static_cast<double>(length) : 0.0;
  a->progressDue = true;
  return n;
}

// One report for all the pieces of one round of the worker: a small body
// that ends in the same round is then reported right before its end, and
// the main loop wakes once for both.
void reportProgress(Active& a) {
  if (!a.progressDue) return;
  a.progressDue = false;
  auto& t = *a.transfer;
  if (t.onProgress && !t.cancelled) t.onProgress(a.loaded, a.total);
}

}  // namespace

struct HttpClient::Worker {
  CURLM* multi = nullptr;
  std::mutex mutex;
  std::deque<std::shared_ptr<HttpTransfer>> incoming;
  std::atomic<std::uint64_t> startCount{0};
  AdaptiveSpin nextStart, reply;
  std::map<CURL*, std::unique_ptr<Active>> active;

  Worker() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi = curl_multi_init();
    std::thread([this] { run(); }).detach();
  }

  void add(const std::shared_ptr<HttpTransfer>& t) {
    auto a = std::make_unique<Active>();
    a->transfer = t;
    CURL* e = a->easy = curl_easy_init();
    static const std::string agent = std::string("SNS-Desktop/") + runtime::build::launcherVersion();
    curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, agent.c_str());
    // HTTPS alone, for the first request and every redirect: anything in the
    // clear could be altered on the way.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, CONNECT_TIMEOUT_S);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, STALL_TIME_S);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    const char* ca = runtime::build::tlsCaFile();
    if (ca && *ca) {
      // The configured bundle alone decides which peers are trusted.
      curl_easy_setopt(e, CURLOPT_CAINFO, ca);
      curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
    } else {
      checkServerAgainstSystemStore(e, &a->failure);
    }
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, a->error);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, a.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, a.get());
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, RECEIVE_BUFFER);
    curl_multi_add_handle(multi, e);
    active.emplace(e, std::move(a));
  }

  void finish(CURL* e, CURLcode rc) {
    auto it = active.find(e);
    if (it == active.end()) return;
    std::unique_ptr<Active> a = std::move(it->second);
    active.erase(it);
    curl_multi_remove_handle(multi, e);
    auto& t = *a->transfer;
    reportProgress(*a);
    if (!t.cancelled) {
      std::string error;
      if (rc == CURLE_HTTP_RETURNED_ERROR) {
        long status = 0;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
        error = "HTTP status " + std::to_string(status);
      } else if (!a->failure.empty()) {
        error = a->failure;
      } else if (rc != CURLE_OK) {
        error = a->error[0] ? a->error : curl_easy_strerror(rc);
        while (!error.empty() && error.back() == '\n') error.pop_back();
      }
      bool ok = rc == CURLE_OK;
      if (ok && t.spilled && !t.spilled->map(error)) ok = false;
      if (!ok) t.spilled.reset();
      if (t.onDone) t.onDone(ok, error);
    }
    curl_easy_cleanup(e);
    releaseOnMain(t);
  }

  void run() {
    for (;;) {
      // Read before the queue is taken: a start after it shows as a change.
      const auto seen = startCount.load(std::memory_order_acquire);
      bool started = false;
      {
        std::lock_guard lock(mutex);
        started = !incoming.empty();
        while (!incoming.empty()) {
          add(incoming.front());
          incoming.pop_front();
        }
      }
      std::vector<CURL*> stopped;
      for (auto& [e, a] : active)
        if (a->transfer->cancelled) stopped.push_back(e);
      for (CURL* e : stopped) finish(e, CURLE_ABORTED_BY_CALLBACK);

      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      bool finished = false;
      while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        finish(m->easy_handle, m->data.result);
        finished = true;
      }
      for (auto& [e, a] : active) reportProgress(*a);
      // A chain of requests starts the next one from the last one's end, and
      // a server nearby answers a small request at once: either is watched
      // for briefly instead of sleeping until woken.
      AdaptiveSpin* spun = nullptr;
      if (finished && active.empty()) {
        spun = &nextStart;
        if (spun->spin([&] { return startCount.load(std::memory_order_acquire) != seen; })) continue;
      } else if (started && !active.empty()) {
        spun = &reply;
        if (spun->spin([&] {
              int ready = 0;
              curl_multi_poll(multi, nullptr, 0, 0, &ready);
              return ready > 0;
            }))
          continue;
      }
      if (spun) spun->sleeping();
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
      if (spun) spun->woken();
    }
  }
};

HttpClient& HttpClient::shared() {
  // Lives for the whole process; its thread is never joined.
  static HttpClient* client = new HttpClient;
  return *client;
}

HttpClient::HttpClient() : worker_(new Worker) {}

void HttpClient::start(const std::shared_ptr<HttpTransfer>& transfer) {
  ++started_;
  {
    std::lock_guard lock(worker_->mutex);
    worker_->incoming.push_back(transfer);
  }
  worker_->startCount.fetch_add(1, std::memory_order_release);
  curl_multi_wakeup(worker_->multi);
  Loop::main().expectPostSoon();
}

void HttpClient::cancel(const std::shared_ptr<HttpTransfer>& transfer) {
  transfer->cancelled = true;
  curl_multi_wakeup(worker_->multi);
}

}  // namespace kit::native
