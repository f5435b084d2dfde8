#include "native/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "native/Loop.h"
#include "runtime/BuildSettings.h"

#include "native/ServerCheck.h"

namespace kit::native {

namespace {

// What the headers of the latest response (the last one after redirects)
// said about its body.
struct Announced {
  std::set<std::uint64_t> lengths;  // every Content-Length value
  bool badLength = false;           // one that is not a plain number
  std::string coding;               // a content or transfer coding not asked for
};

struct Active {
  std::shared_ptr<HttpTransfer> transfer;
  CURL* easy = nullptr;
  double loaded = 0;
  double total = 0;
  bool progressDue = false;  // pieces arrived since the last report
  bool reserved = false;
  bool judged = false;  // the response was found a whole, plain 200 before its body
  Announced announced;
  std::string failure;  // why a callback stopped the transfer
  char error[CURL_ERROR_SIZE] = {0};
};

std::string lowered(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trimmed(const std::string& s) {
  auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// The comma-separated elements of a header value, trimmed, empty ones left out.
std::vector<std::string> elements(const std::string& value) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from <= value.size()) {
    std::size_t comma = value.find(',', from);
    if (comma == std::string::npos) comma = value.size();
    auto e = trimmed(value.substr(from, comma - from));
    if (!e.empty()) out.push_back(e);
    from = comma + 1;
  }
  return out;
}

// Notes what one header line of a response says about its body.
void noteHeader(Announced& a, const char* data, std::size_t n) {
  std::string line(data, n);
  auto colon = line.find(':');
  if (colon == std::string::npos) return;
  const std::string name = lowered(trimmed(line.substr(0, colon)));
  const std::string value = line.substr(colon + 1);
  if (name == "content-length") {
    for (auto& e : elements(value)) {
      bool digits = e.size() <= 19 && std::all_of(e.begin(), e.end(), [](char c) { return c >= '0' && c <= '9'; });
      if (!digits) {
        a.badLength = true;
        continue;
      }
      a.lengths.insert(std::stoull(e));
    }
  } else if (name == "content-encoding" || name == "transfer-encoding") {
    for (auto& e : elements(value)) {
      auto coding = lowered(e);
      if (coding == "identity" || (coding == "chunked" && name == "transfer-encoding")) continue;
      if (a.coding.empty()) a.coding = trimmed(line.substr(0, colon)) + ": " + e;
    }
  }
}

// Why the response is not a whole, plain body (empty when it is one), as
// far as its status and headers tell.
std::string refusal(CURL* easy, const Announced& a) {
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) return "HTTP status " + std::to_string(status) + " where only a whole 200 answer is taken";
  if (a.badLength) return "a Content-Length that is not a number";
  if (a.lengths.size() > 1)
    return "Content-Length announced as both " + std::to_string(*a.lengths.begin()) + " and " +
           std::to_string(*a.lengths.rbegin());
  if (!a.coding.empty()) return "the body came coded (" + a.coding + "), which was not asked for";
  return "";
}

bool unsafeInURL(const std::string& url) {
  return std::any_of(url.begin(), url.end(), [](char ch) {
    auto c = static_cast<unsigned char>(ch);
    return c <= 0x20 || c == 0x7f;
  });
}

std::mutex limitsMutex;
TransferLimits currentLimits;

TransferLimits limitsNow() {
  std::lock_guard lock(limitsMutex);
  return currentLimits;
}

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
    a->announced = Announced{};
  } else {
    noteHeader(a->announced, data, n);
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
  if (!a->judged) {
    // Before the first byte is kept: a partial or coded answer never
    // reaches the body at all.
    a->failure = refusal(a->easy, a->announced);
    if (!a->failure.empty()) return 0;
    a->judged = true;
  }
  curl_off_t length = -1;
  curl_easy_getinfo(a->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (t.holdLimit > 0 && t.hold.load() == HttpTransfer::HELD &&
      ((length > 0 && static_cast<std::uint64_t>(length) > t.holdLimit) ||
       static_cast<std::uint64_t>(a->loaded) + n > t.holdLimit)) {
    int held = HttpTransfer::HELD;
    if (t.hold.compare_exchange_strong(held, HttpTransfer::DROPPED)) {
      a->failure = "larger than a request made ahead may be";
      return 0;
    }
  }
  if (t.maxBytes > 0 && ((length > 0 && static_cast<std::uint64_t>(length) > t.maxBytes) ||
                         static_cast<std::uint64_t>(a->loaded) + n > t.maxBytes)) {
    a->failure = "the answer is larger than " + std::to_string(t.maxBytes) + " bytes (" +
                 std::to_string(t.maxBytes >> 20) + " MiB), the most this request takes";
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
  std::deque<std::shared_ptr<HttpTransfer>> incoming;  // started, not yet seen by the thread
  std::deque<std::shared_ptr<HttpTransfer>> waiting;   // seen, waiting for room (the thread's own)
  std::map<CURL*, std::unique_ptr<Active>> active;
  // Handles of ended transfers, reset, for the next ones: a new handle costs
  // more than the small transfer it carries.
  std::vector<CURL*> idle;
  std::atomic<std::uint64_t> wakes{0};
  // Set while the thread waits in curl_multi_poll: only then does a start
  // need to wake it.
  std::atomic<bool> asleep{false};

  Worker() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi = curl_multi_init();
    std::thread([this] { run(); }).detach();
  }

  // A transfer that ends before it starts.
  void refuse(const std::shared_ptr<HttpTransfer>& t, const std::string& why) {
    if (!t->cancelled && t->onDone) t->onDone(false, why);
    releaseOnMain(*t);
  }

  void add(const std::shared_ptr<HttpTransfer>& t) {
    // libcurl reads the URL up to its first NUL, and a control character
    // or a space has no place in one: such a URL is refused whole, never
    // shortened into another.
    if (unsafeInURL(t->url)) {
      refuse(t, "the URL holds a control character or a space");
      return;
    }
    const TransferLimits limits = limitsNow();
    auto a = std::make_unique<Active>();
    a->transfer = t;
    CURL* e = nullptr;
    if (!idle.empty()) {
      e = idle.back();
      idle.pop_back();
    } else {
      e = curl_easy_init();
    }
    a->easy = e;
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
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, limits.floorBytesPerSecond);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, limits.floorSeconds);
    if (t->deadlineSeconds > 0) {
      long deadline = limits.deadlineSeconds > 0 ? limits.deadlineSeconds : t->deadlineSeconds;
      curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, deadline * 1000);
    }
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
      } else {
        error = wholeBodyRefusal(*a);
      }
      bool ok = error.empty();
      if (ok && t.spilled && !t.spilled->map(error)) ok = false;
      if (!ok) t.spilled.reset();
      if (t.onDone) t.onDone(ok, error);
    }
    if (idle.size() < static_cast<std::size_t>(MAX_TRANSFERS)) {
      curl_easy_reset(e);
      idle.push_back(e);
    } else {
      curl_easy_cleanup(e);
    }
    releaseOnMain(t);
  }

  // Why a transfer that curl saw through is still no whole, plain body.
  static std::string wholeBodyRefusal(Active& a) {
    // An empty body was never judged on its way in.
    std::string why = refusal(a.easy, a.announced);
    if (!why.empty()) return why;
    if (!a.announced.lengths.empty() && *a.announced.lengths.begin() != static_cast<std::uint64_t>(a.loaded))
      return "a body of " + std::to_string(static_cast<std::uint64_t>(a.loaded)) + " bytes where " +
             std::to_string(*a.announced.lengths.begin()) + " were announced";
    return "";
  }

  // Starts waiting transfers, oldest first, while fewer than
  // MAX_TRANSFERS run. (libcurl's own queue for a connection limit leaves a
  // waiting transfer stalled now and then; this one never does.)
  void startWaiting() {
    while (active.size() < static_cast<std::size_t>(MAX_TRANSFERS) && !waiting.empty()) {
      auto t = std::move(waiting.front());
      waiting.pop_front();
      add(t);
    }
  }

  void run() {
    for (;;) {
      {
        std::lock_guard lock(mutex);
        for (auto& t : incoming) waiting.push_back(std::move(t));
        incoming.clear();
      }
      // A cancelled transfer lets go of its callbacks at once, waiting or running.
      std::erase_if(waiting, [](const std::shared_ptr<HttpTransfer>& t) {
        if (!t->cancelled) return false;
        releaseOnMain(*t);
        return true;
      });
      std::vector<CURL*> stopped;
      for (auto& [e, a] : active)
        if (a->transfer->cancelled) stopped.push_back(e);
      for (CURL* e : stopped) finish(e, CURLE_ABORTED_BY_CALLBACK);
      startWaiting();

      // The transfers that end make room for waiting ones, which go out on
      // the connections just freed before the thread sleeps again.
      for (;;) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        bool ended = false;
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
          if (m->msg != CURLMSG_DONE) continue;
          finish(m->easy_handle, m->data.result);
          ended = true;
        }
        if (!ended || waiting.empty()) break;
        startWaiting();
      }
      for (auto& [e, a] : active) reportProgress(*a);
      // Sleeps until a socket is ready, one of curl's own timers is due
      // (it shortens the wait to that) or start() or cancel() wakes it. A
      // start that came after the look at the queue finds `asleep` set.
      asleep.store(true);
      bool started;
      {
        std::lock_guard lock(mutex);
        started = !incoming.empty();
      }
      if (!started) curl_multi_poll(multi, nullptr, 0, IDLE_WAIT_MS, nullptr);
      asleep.store(false);
      wakes.fetch_add(1, std::memory_order_relaxed);
    }
  }

  static constexpr int IDLE_WAIT_MS = 60 * 60 * 1000;
};

HttpClient& HttpClient::shared() {
  // Lives for the whole process; its thread is never joined.
  static HttpClient* client = new HttpClient;
  return *client;
}

namespace {
// A test build's shorter limits, from the environment.
void takeTestLimits(TransferLimits& limits) {
  if (!runtime::build::acceptsTestSettings()) return;
  const char* text = std::getenv("SNS_TEST_TRANSFER_LIMITS");
  long floor = 0, seconds = 0, deadline = 0;
  if (text && std::sscanf(text, "%ld:%ld:%ld", &floor, &seconds, &deadline) == 3 && floor > 0 && seconds > 0) {
    limits.floorBytesPerSecond = floor;
    limits.floorSeconds = seconds;
    limits.deadlineSeconds = deadline;
  }
}
}  // namespace

HttpClient::HttpClient() {
  takeTestLimits(currentLimits);
  worker_ = new Worker;
}

TransferLimits HttpClient::limits() const { return limitsNow(); }

std::uint64_t HttpClient::wakeCount() const { return worker_->wakes.load(std::memory_order_relaxed); }

void HttpClient::setLimits(const TransferLimits& limits) {
  std::lock_guard lock(limitsMutex);
  currentLimits = limits;
}

void HttpClient::start(const std::shared_ptr<HttpTransfer>& transfer) {
  ++started_;
  {
    std::lock_guard lock(worker_->mutex);
    worker_->incoming.push_back(transfer);
  }
  // A thread that is not asleep looks at the queue before it sleeps again.
  if (worker_->asleep.load()) curl_multi_wakeup(worker_->multi);
}

void HttpClient::cancel(const std::shared_ptr<HttpTransfer>& transfer) {
  transfer->cancelled = true;
  curl_multi_wakeup(worker_->multi);
}

}  // namespace kit::native
