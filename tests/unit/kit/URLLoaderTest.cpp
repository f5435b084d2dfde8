// URL loads against the local HTTPS update server.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "UpdateServerProcess.h"
#include "native/HttpClient.h"
#include "native/Loop.h"
#include "openfl/events/ErrorEvent.h"
#include "openfl/events/Event.h"
#include "openfl/events/ProgressEvent.h"
#include "openfl/net/URLLoader.h"
#include "openfl/net/URLRequest.h"
#include "openfl/utils/ByteArray.h"

using kit::native::HttpClient;
using kit::native::Loop;
using kit::native::TransferLimits;
using openfl::events::EventPtr;
using openfl::events::IOErrorEvent;
using openfl::events::ProgressEvent;
using openfl::net::URLLoader;
using openfl::net::URLLoaderDataFormat;
using openfl::net::URLRequest;
using testing_support::TempDir;
using testing_support::UpdateServerProcess;
using testing_support::writeFile;

namespace {

// Collects what one load's listeners reported, so a test can check the number of completions and
// errors after the loop has run.
struct Outcome {
  std::vector<std::pair<double, double>> progress;  // (loaded, total)
  int completes = 0;
  std::vector<std::string> errors;
  // The sum counts completions and errors together, so a load that ends either way ends the wait.
  bool done() const { return completes + errors.size() > 0; }
};

// Runs one load to its end and records what it sent.
Outcome fetch(const std::string& url, const std::string& format = URLLoaderDataFormat::TEXT,
              std::shared_ptr<URLLoader>* keep = nullptr) {
  // Held by shared_ptr because the listener lambdas copy it, and they may still fire while the
  // loader lives on through keep.
  auto out = std::make_shared<Outcome>();
  auto loader = std::make_shared<URLLoader>();
  loader->dataFormat = format;
  loader->addEventListener(ProgressEvent::PROGRESS, [out](const EventPtr& e) {
    auto p = std::dynamic_pointer_cast<ProgressEvent>(e);
    out->progress.emplace_back(p->bytesLoaded, p->bytesTotal);
  });
  loader->addEventListener("complete", [out](const EventPtr&) { ++out->completes; });
  loader->addEventListener(IOErrorEvent::IO_ERROR, [out](const EventPtr& e) {
    out->errors.push_back(std::dynamic_pointer_cast<IOErrorEvent>(e)->text);
  });
  loader->load(std::make_shared<URLRequest>(url));
  if (keep) *keep = loader;
  loader.reset();  // the transfer keeps it alive
  // Waits on the main loop for up to 30 seconds; on a timeout the failure names the URL and the
  // partial outcome is still returned.
  EXPECT_TRUE(Loop::main().runUntil([&] { return out->done(); }, 30000)) << url;
  // Runs the tasks still queued once done turns true, so anything posted together with the end is
  // recorded before the copy is taken.
  Loop::main().runPending();
  return *out;
}

// Makes n deterministic bytes that vary from one position to the next, so a lost, repeated or
// shifted byte changes the comparison. For example, i = 1 gives 7919 >> 3 = 989, stored as 989 mod
// 256 = 221, and i = 0 gives 0.
std::string pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7919) >> 3);
  return s;
}

// Each test gets a fresh temporary folder with a www root and its own update server process. The
// temporary folder itself is passed too, and requestCount reads that server's requests.log from
// it.
class URLLoaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    writeFile(dir / "www/update/manifest.json", "{\"clientVersion\":\"1.0.0\"}");
    // The body is 3145745 bytes, the figure that appears in the progress strings below.
    writeFile(dir / "www/big.bin", pattern(3 * 1024 * 1024 + 17));
    server = std::make_unique<UpdateServerProcess>(dir / "www", dir.path().string());
  }
  // dir is declared before server, so the server is destroyed first, before its folder is removed.
  TempDir dir;
  std::unique_ptr<UpdateServerProcess> server;
};

}  // namespace

// TEXT yields a string in data, while BINARY yields a ByteArray whose position is 0, so reading
// starts at its first byte.
TEST_F(URLLoaderTest, TextAndBinary) {
  std::shared_ptr<URLLoader> text, binary;
  auto t = fetch(server->url("/update/manifest.json"), URLLoaderDataFormat::TEXT, &text);
  EXPECT_EQ(t.completes, 1);
  ASSERT_TRUE(text->data.isString());
  EXPECT_EQ(text->data.asString(), "{\"clientVersion\":\"1.0.0\"}");

  auto b = fetch(server->url("/big.bin"), URLLoaderDataFormat::BINARY, &binary);
  EXPECT_EQ(b.completes, 1);
  auto bytes = binary->data.as<openfl::utils::ByteArray>();
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->position, 0u);
  EXPECT_EQ(bytes->toString(), pattern(3 * 1024 * 1024 + 17));
  // After a complete, the loaded count has reached the announced total.
  EXPECT_EQ(binary->bytesLoaded, binary->bytesTotal);
}

// The rate fault slows the body so that several progress events arrive. Each must carry the
// announced total, loaded must never fall, and the last one must equal the full size.
TEST_F(URLLoaderTest, ProgressOnlyGrowsAndEndsAtTheTotal) {
  server->setFaults(R"({"/big.bin": {"rate": 8000000}})");
  auto o = fetch(server->url("/big.bin"), URLLoaderDataFormat::BINARY);
  ASSERT_EQ(o.completes, 1);
  ASSERT_FALSE(o.progress.empty());
  double last = 0;
  for (auto [loaded, total] : o.progress) {
    EXPECT_GE(loaded, last);
    EXPECT_EQ(total, 3.0 * 1024 * 1024 + 17);
    last = loaded;
  }
  EXPECT_EQ(o.progress.back().first, 3.0 * 1024 * 1024 + 17);
}

// With no Content-Length, every progress event reports a total of 0, while loaded and the stored
// data still reach the full 3145745 bytes.
TEST_F(URLLoaderTest, NoContentLengthGivesTotalZero) {
  server->setFaults(R"({"/big.bin": {"no_length": true}})");
  std::shared_ptr<URLLoader> keep;
  auto o = fetch(server->url("/big.bin"), URLLoaderDataFormat::BINARY, &keep);
  ASSERT_EQ(o.completes, 1);
  for (auto [loaded, total] : o.progress) EXPECT_EQ(total, 0.0);
  EXPECT_EQ(o.progress.back().first, 3.0 * 1024 * 1024 + 17);
  EXPECT_EQ(keep->data.as<openfl::utils::ByteArray>()->getLength(), 3u * 1024 * 1024 + 17);
}

// Each case must end in exactly one IO error and no completion, and its text must contain the URL
// and the expected cause. An empty cause matches any text, because find("") returns 0.
TEST_F(URLLoaderTest, FailuresEndInIOError) {
  // A port that nobody listens on: bound, never listened to.
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  // Port 0 lets bind pick a free loopback port, which getsockname then reads back. With no listen
  // on the socket, a connection there is refused.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  std::string refused = "https://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/x";
  // The same server in the clear: refused before any byte goes out.
  std::string plain = "http" + server->url("/update/manifest.json").substr(5);

  // The raw-string JSON maps each path to its fault, and the plain URL is spliced in as the target
  // of "/to-http".
  server->setFaults(R"({"/gone": {"status": 404}, "/broken": {"status": 500},
      "/to-file": {"redirect": "file:///etc/passwd"}, "/cut": {"abort_after": 1000},
      "/to-http": {"redirect": ")" + plain + R"("}})");
  // The body is 100000 bytes, so an abort after 1000 bytes cuts the connection mid-body.
  writeFile(dir / "www/cut", pattern(100000));
  std::filesystem::create_directories(dir / "untrusted");
  // A second server serves the same www root under the name untrusted-server; loads from it must
  // fail with a cause that mentions "certificate".
  UpdateServerProcess untrusted(dir / "www", dir / "untrusted", "{}", "untrusted-server");

  struct Case {
    const char* name;
    std::string url;
    const char* cause;
  } cases[] = {
      {"404", server->url("/gone"), "404"},
      {"500", server->url("/broken"), "500"},
      {"refused", refused, ""},
      {"untrusted certificate", untrusted.url("/update/manifest.json"), "certificate"},
      {"redirect to file://", server->url("/to-file"), ""},
      {"connection dropped mid-body", server->url("/cut"), ""},
      {"not http", "file:///etc/passwd", ""},
      {"plain http", plain, ""},
      {"redirect to plain http", server->url("/to-http"), ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto o = fetch(c.url);
    EXPECT_EQ(o.completes, 0);
    ASSERT_EQ(o.errors.size(), 1u);
    EXPECT_NE(o.errors[0].find(c.url), std::string::npos) << o.errors[0];
    EXPECT_NE(o.errors[0].find(c.cause), std::string::npos) << o.errors[0];
  }
  ::close(s);
}

// The server answers "/old" with a redirect to the manifest, and the loader completes with the
// manifest's text.
TEST_F(URLLoaderTest, RedirectsAreFollowed) {
  server->setFaults("{\"/old\": {\"redirect\": \"" + server->url("/update/manifest.json") + "\"}}");
  std::shared_ptr<URLLoader> keep;
  auto o = fetch(server->url("/old"), URLLoaderDataFormat::TEXT, &keep);
  EXPECT_EQ(o.completes, 1);
  EXPECT_EQ(keep->data.asString(), "{\"clientVersion\":\"1.0.0\"}");
}

// The server records one entry per request; all three carry the same client port, which shows one
// kept-alive connection.
TEST_F(URLLoaderTest, SequentialRequestsShareOneConnection) {
  fetch(server->url("/update/manifest.json"));
  fetch(server->url("/big.bin"), URLLoaderDataFormat::BINARY);
  fetch(server->url("/update/manifest.json"));
  auto ports = server->connections();
  ASSERT_EQ(ports.size(), 3u);
  EXPECT_EQ(ports[0], ports[1]);
  EXPECT_EQ(ports[1], ports[2]);
}

// The slowed body keeps the transfer running. Once the first progress event has arrived, close is
// called, and over the next 300 ms no further progress or completion may appear.
TEST_F(URLLoaderTest, CloseStopsEvents) {
  server->setFaults(R"({"/big.bin": {"rate": 1000000}})");
  auto out = std::make_shared<Outcome>();
  auto loader = std::make_shared<URLLoader>();
  loader->addEventListener("complete", [out](const EventPtr&) { ++out->completes; });
  loader->addEventListener(ProgressEvent::PROGRESS, [out](const EventPtr&) { out->progress.emplace_back(0, 0); });
  loader->load(std::make_shared<URLRequest>(server->url("/big.bin")));
  ASSERT_TRUE(Loop::main().runUntil([&] { return !out->progress.empty(); }, 10000));
  loader->close();
  std::size_t seen = out->progress.size();
  // A predicate that is never true turns this into a plain 300 ms run of the loop.
  Loop::main().runUntil([] { return false; }, 300);
  EXPECT_EQ(out->progress.size(), seen);
  EXPECT_EQ(out->completes, 0);
}

// The only reference the test owns goes out of scope at the closing brace, so the loader lives on
// only through its transfer and must be freed within 5 seconds of its completion.
TEST_F(URLLoaderTest, NothingKeepsTheLoaderAfterItsTransfer) {
  std::weak_ptr<URLLoader> weak;
  int completes = 0;
  {
    auto loader = std::make_shared<URLLoader>();
    weak = loader;
    loader->addEventListener("complete", [&](const EventPtr&) { ++completes; });
    loader->load(std::make_shared<URLRequest>(server->url("/update/manifest.json")));
  }
  EXPECT_FALSE(weak.expired());  // the running transfer holds it
  ASSERT_TRUE(Loop::main().runUntil([&] { return completes == 1; }, 20000));
  EXPECT_TRUE(Loop::main().runUntil([&] { return weak.expired(); }, 5000));
}

namespace {
// Shorter transfer limits for one test, put back when it ends.
struct Limits {
  // Saves the shared client's limits before replacing them; the destructor puts them back even
  // when an ASSERT leaves the test early.
  explicit Limits(const TransferLimits& l) : saved(HttpClient::shared().limits()) { HttpClient::shared().setLimits(l); }
  ~Limits() { HttpClient::shared().setLimits(saved); }
  TransferLimits saved;
};

// Counts the non-empty lines of the server's requests.log; a missing file gives 0, because getline
// fails on a stream that did not open.
std::size_t requestCount(const TempDir& dir) {
  std::ifstream in(dir / "requests.log");
  std::size_t n = 0;
  for (std::string l; std::getline(in, l);) n += !l.empty();
  return n;
}
}  // namespace

// Only a whole, plain 200 answer completes: each of these would otherwise
// hand over a part, nothing, or bytes still compressed as the file.
TEST_F(URLLoaderTest, AnswersThatAreNotAWholePlainBodyFail) {
  // Every fault is applied to /f.bin and tried in both formats. Each must give one IO error
  // containing the cause, a non-empty failure text, and null data.
  const std::string body = pattern(10000);
  writeFile(dir / "www/f.bin", body);
  const std::string f = server->url("/f.bin");
  struct Case {
    const char* name;
    std::string fault;
    const char* cause;
  } cases[] = {
      {"204 no content", R"({"status": 204})", "HTTP status 204"},
      {"206 partial", R"({"partial": 10})", "HTTP status 206"},
      {"302 without a place to go", R"({"status": 302})", "HTTP status 302"},
      {"304 not modified", R"({"status": 304})", "HTTP status 304"},
      {"redirect loop", R"({"redirect": ")" + f + R"("})", "redirect"},
      {"two different lengths", R"({"lengths": [3, 10000]})", "both 3 and 10000"},
      {"two lengths in one header", R"({"lengths": ["3, 10000"]})", "both 3 and 10000"},
      {"a length that is no number", R"({"lengths": ["ten"]})", ""},
      {"a negative length", R"({"lengths": [-1]})", ""},
      {"a longer length than the body", R"({"lengths": [20000]})", ""},
      {"gzip unasked", R"({"encoding": "gzip"})", "Content-Encoding: gzip"},
      {"deflate unasked", R"({"encoding": "deflate"})", "Content-Encoding: deflate"},
      {"gzip as a transfer coding", R"({"transfer_coding": "gzip"})", "Transfer-Encoding: gzip"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Wraps the case's fault object under the "/f.bin" key.
    server->setFaults(R"({"/f.bin": )" + c.fault + "}");
    for (auto& format : {URLLoaderDataFormat::BINARY, URLLoaderDataFormat::TEXT}) {
      std::shared_ptr<URLLoader> keep;
      auto o = fetch(f, format, &keep);
      EXPECT_EQ(o.completes, 0);
      ASSERT_EQ(o.errors.size(), 1u);
      EXPECT_NE(o.errors[0].find(c.cause), std::string::npos) << o.errors[0];
      EXPECT_FALSE(keep->failure.empty());
      EXPECT_TRUE(keep->data.isNull());
    }
  }
}

// What HTTP allows and a plain body still is: the same length said twice,
// no coding named "identity", a chunked body without a length.
TEST_F(URLLoaderTest, PlainAnswersInAnyOfTheirFormsComplete) {
  // Each of these answers, served in turn for /f.bin, must complete with the 10000-byte body
  // unchanged.
  const std::string body = pattern(10000);
  writeFile(dir / "www/f.bin", body);
  for (const char* fault : {R"({"lengths": [10000, 10000]})", R"({"lengths": ["10000, 10000"]})",
                            R"({"encoding": "identity"})", R"({"no_length": true})"}) {
    SCOPED_TRACE(fault);
    server->setFaults(std::string(R"({"/f.bin": )") + fault + "}");
    std::shared_ptr<URLLoader> keep;
    auto o = fetch(server->url("/f.bin"), URLLoaderDataFormat::BINARY, &keep);
    // On a failure the first error text is shown.
    ASSERT_EQ(o.completes, 1) << (o.errors.empty() ? "" : o.errors[0]);
    EXPECT_EQ(keep->data.as<openfl::utils::ByteArray>()->toString(), body);
  }
}

// libcurl would read a URL only up to a NUL, and fetch the shorter one.
TEST_F(URLLoaderTest, AURLWithAControlCharacterOrASpaceIsRefusedUnsent) {
  // The bad URLs are: a NUL at the end, a NUL inserted at byte 20, a newline, an injected header
  // line, a tab, a space, DEL (0x7f) and ESC (0x1b). Each must be refused with a "control
  // character" error.
  const std::string base = server->url("/big.bin");
  for (std::string bad : {base + std::string(1, '\0') + "tail", std::string(base).insert(20, 1, '\0'),
                          base + "\n", base + "\r\nX-Evil: 1", base + "\t", base + " x", base + "\x7f",
                          base + "\x1b"}) {
    // PrintToString escapes the NULs and control bytes, so the trace stays readable on one line.
    SCOPED_TRACE(testing::PrintToString(bad));
    std::shared_ptr<URLLoader> keep;
    auto o = fetch(bad, URLLoaderDataFormat::BINARY, &keep);
    EXPECT_EQ(o.completes, 0);
    ASSERT_EQ(o.errors.size(), 1u);
    EXPECT_NE(o.errors[0].find("control character"), std::string::npos) << o.errors[0];
    // The text shows the URL on one line, its control characters escaped.
    for (char c : o.errors[0]) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << o.errors[0];
  }
  // requests.log has no lines, so no bad URL reached the server.
  EXPECT_EQ(requestCount(dir), 0u);
}

// A server that stalls or drips fails the transfer once it has stayed under
// the floor for the floor's time; one that sends slowly but above the floor
// finishes, however long that takes. (The floor here is raised and its time
// shortened so that the test runs in seconds.)
TEST_F(URLLoaderTest, TransfersUnderTheSpeedFloorFailAndSlowSteadyOnesFinish) {
  // Installs the raised floor and shortened time for this test only; the previous limits come back
  // when limits goes out of scope.
  Limits limits({16 * 1024, 1, 0});
  writeFile(dir / "www/steady.bin", pattern(400 * 1024));
  // "/big.bin" drips, "/silent" sends nothing, and "/stalled" stops after its first bytes; these
  // three must fail as too slow. "/steady.bin" keeps above the floor and must finish.
  server->setFaults(R"({"/big.bin": {"rate": 2}, "/silent": {"silent": true},
      "/stalled": {"stall_after": 100}, "/steady.bin": {"rate": 160000}})");
  // The stalled path needs a body on disk for its first bytes to come from.
  writeFile(dir / "www/stalled", pattern(100000));
  for (const char* path : {"/big.bin", "/silent", "/stalled"}) {
    SCOPED_TRACE(path);
    auto o = fetch(server->url(path), URLLoaderDataFormat::BINARY);
    EXPECT_EQ(o.completes, 0);
    ASSERT_EQ(o.errors.size(), 1u);
    EXPECT_NE(o.errors[0].find("too slow"), std::string::npos) << o.errors[0];
  }
  std::shared_ptr<URLLoader> keep;
  // The steady body must arrive whole, however long it took.
  auto o = fetch(server->url("/steady.bin"), URLLoaderDataFormat::BINARY, &keep);
  ASSERT_EQ(o.completes, 1) << (o.errors.empty() ? "" : o.errors[0]);
  EXPECT_EQ(keep->data.as<openfl::utils::ByteArray>()->toString(), pattern(400 * 1024));
}

// A deadline ends a transfer that keeps above the floor but goes on too long.
TEST_F(URLLoaderTest, ADeadlineEndsATransferThatTakesTooLong) {
  // The rate fault keeps the 3 MiB body going past the one-second deadline set below.
  server->setFaults(R"({"/big.bin": {"rate": 100000}})");
  auto out = std::make_shared<Outcome>();
  auto loader = std::make_shared<URLLoader>();
  loader->deadlineSeconds = 1;
  loader->addEventListener("complete", [out](const EventPtr&) { ++out->completes; });
  loader->addEventListener(IOErrorEvent::IO_ERROR, [out](const EventPtr& e) {
    out->errors.push_back(std::dynamic_pointer_cast<IOErrorEvent>(e)->text);
  });
  loader->load(std::make_shared<URLRequest>(server->url("/big.bin")));
  // The wait is run here rather than through fetch, because deadlineSeconds must be set before
  // load.
  ASSERT_TRUE(Loop::main().runUntil([&] { return out->done(); }, 30000));
  EXPECT_EQ(out->completes, 0);
  ASSERT_EQ(out->errors.size(), 1u);
  EXPECT_NE(out->errors[0].find("timed out"), std::string::npos) << out->errors[0];
}

// A stalled transfer leaves the transfer thread asleep: it wakes for
// curl's own timers now and then, not thousands of times.
TEST_F(URLLoaderTest, AStalledTransferLeavesTheTransferThreadAsleep) {
  // "/silent" connects and then sends nothing. After 300 ms of settling, wakes of the transfer
  // thread are counted over 1.5 seconds and must stay at 20 or fewer.
  server->setFaults(R"({"/silent": {"silent": true}})");
  auto loader = std::make_shared<URLLoader>();
  loader->load(std::make_shared<URLRequest>(server->url("/silent")));
  Loop::main().runUntil([] { return false; }, 300);  // connected and waiting
  const auto before = HttpClient::shared().wakeCount();
  Loop::main().runUntil([] { return false; }, 1500);
  EXPECT_LE(HttpClient::shared().wakeCount() - before, 20u);
  // Closing ends the silent transfer, so it does not outlive the test.
  loader->close();
}

namespace {
struct Recorded {
  std::vector<std::string> events;  // "progress LOADED/TOTAL", "complete", "ioError"
};

// The loader holds its events (holdEvents) until releaseEvents is called. Each event is logged as
// a string, with progress written as "progress LOADED/TOTAL".
std::shared_ptr<URLLoader> recordingLoader(const std::shared_ptr<Recorded>& r) {
  auto loader = std::make_shared<URLLoader>();
  loader->dataFormat = URLLoaderDataFormat::BINARY;
  loader->holdEvents = true;
  loader->addEventListener(ProgressEvent::PROGRESS, [r](const EventPtr& e) {
    auto p = std::dynamic_pointer_cast<ProgressEvent>(e);
    // The cast to long drops the fraction, so 5000.0 becomes "5000".
    r->events.push_back("progress " + std::to_string(static_cast<long>(p->bytesLoaded)) + "/" +
                        std::to_string(static_cast<long>(p->bytesTotal)));
  });
  loader->addEventListener("complete", [r](const EventPtr&) { r->events.push_back("complete"); });
  loader->addEventListener(IOErrorEvent::IO_ERROR, [r](const EventPtr&) { r->events.push_back("ioError"); });
  return loader;
}
}  // namespace

// A request made ahead keeps its events until it is released, then gives
// them on a later turn: the latest progress, then its end.
TEST_F(URLLoaderTest, HeldEventsWaitForTheReleaseAndComeInOrder) {
  // Both held loads end while the plain manifest fetch runs, yet nothing is dispatched to them.
  // After the release, the successful one gets only its latest progress and then complete, and the
  // failed one gets only ioError.
  server->setFaults(R"({"/gone": {"status": 404}})");
  writeFile(dir / "www/small.bin", pattern(5000));
  auto ok = std::make_shared<Recorded>();
  auto failed = std::make_shared<Recorded>();
  auto a = recordingLoader(ok);
  auto b = recordingLoader(failed);
  a->load(std::make_shared<URLRequest>(server->url("/small.bin")));
  b->load(std::make_shared<URLRequest>(server->url("/gone")));
  // Both transfers end meanwhile; a third one, not held, shows when.
  auto o = fetch(server->url("/update/manifest.json"));
  ASSERT_EQ(o.completes, 1);
  Loop::main().runUntil([] { return false; }, 300);
  EXPECT_TRUE(ok->events.empty());
  EXPECT_TRUE(failed->events.empty());
  a->releaseEvents();
  b->releaseEvents();
  // releaseEvents must not dispatch synchronously; the events come on a later turn of the loop.
  EXPECT_TRUE(ok->events.empty()) << "dispatched inside the release";
  ASSERT_TRUE(Loop::main().runUntil([&] { return ok->events.size() == 2 && failed->events.size() == 1; }, 5000));
  EXPECT_EQ(ok->events, (std::vector<std::string>{"progress 5000/5000", "complete"}));
  EXPECT_EQ(failed->events, (std::vector<std::string>{"ioError"}));
  EXPECT_EQ(a->data.as<openfl::utils::ByteArray>()->toString(), pattern(5000));
}

// Released while it still runs: what was kept comes first, then the live
// events, and the end once.
TEST_F(URLLoaderTest, AHeldTransferReleasedMidwayGoesOnAsUsual) {
  // Released after 200 ms, while the slowed body is still arriving. The kept progress and the live
  // progress together must never fall, the last progress must show the full size, and complete
  // must come once.
  server->setFaults(R"({"/big.bin": {"rate": 4000000}})");
  auto r = std::make_shared<Recorded>();
  auto loader = recordingLoader(r);
  loader->load(std::make_shared<URLRequest>(server->url("/big.bin")));
  Loop::main().runUntil([] { return false; }, 200);
  loader->releaseEvents();
  ASSERT_TRUE(Loop::main().runUntil([&] { return !r->events.empty() && r->events.back() == "complete"; }, 20000));
  long last = -1;
  // The bound i + 1 skips the final entry, which is "complete".
  for (std::size_t i = 0; i + 1 < r->events.size(); ++i) {
    // substr(9) skips "progress " and stol stops at the slash, so "progress 5000/5000" reads as
    // 5000.
    long loaded = std::stol(r->events[i].substr(9));
    EXPECT_GE(loaded, last) << r->events[i];
    last = loaded;
  }
  EXPECT_EQ(r->events[r->events.size() - 2], "progress 3145745/3145745");
  EXPECT_EQ(std::count(r->events.begin(), r->events.end(), "complete"), 1);
}

// What is fetched ahead stays small: a held body found larger than the
// hold limit (by its announced length) is dropped, and the release makes the
// request again, plainly. One with no length that is released before it
// grows that large is fetched on, whatever its size.
TEST_F(URLLoaderTest, AHeldBodyOverTheHoldLimitIsFetchedAgainWhenReleased) {
  // First pass: the fast body announces 3145745 bytes, more than the 1048576-byte hold limit, so
  // it is dropped, and the release fetches it again. That is three requests with the manifest, and
  // a known total. Second pass: the slow body has no length and is released after 100 ms, below
  // the limit, so it is fetched once and its total stays 0.
  for (bool releaseEarly : {false, true}) {
    SCOPED_TRACE(releaseEarly ? "released early" : "released after the drop");
    server->setFaults(releaseEarly ? R"({"/big.bin": {"rate": 1000000, "no_length": true}})" : "{}");
    const std::size_t before = requestCount(dir);
    auto r = std::make_shared<Recorded>();
    auto loader = recordingLoader(r);
    loader->holdLimit = 1 << 20;
    loader->load(std::make_shared<URLRequest>(server->url("/big.bin")));
    if (!releaseEarly) {
      // A plain fetch after it shows that its transfer has ended meanwhile.
      fetch(server->url("/update/manifest.json"));
      Loop::main().runUntil([] { return false; }, 300);
    } else {
      Loop::main().runUntil([] { return false; }, 100);
    }
    EXPECT_TRUE(r->events.empty());
    loader->releaseEvents();
    ASSERT_TRUE(Loop::main().runUntil([&] { return !r->events.empty() && r->events.back() == "complete"; }, 30000));
    // The total is 0 when the server sent no length.
    EXPECT_EQ(r->events[r->events.size() - 2], releaseEarly ? "progress 3145745/0" : "progress 3145745/3145745");
    EXPECT_EQ(std::count(r->events.begin(), r->events.end(), "ioError"), 0);
    EXPECT_EQ(loader->data.as<openfl::utils::ByteArray>()->toString(), pattern(3 * 1024 * 1024 + 17));
    // Dropped and made again, or fetched once; the manifest fetch aside.
    EXPECT_EQ(requestCount(dir) - before, releaseEarly ? 1u : 3u);
  }
}

// Requests made at once share a few connections, never one each.
TEST_F(URLLoaderTest, ManyRequestsAtOnceShareAFewConnections) {
  // Twelve loads start at once; each must complete exactly once.
  std::vector<std::shared_ptr<Outcome>> outs;
  std::vector<std::shared_ptr<URLLoader>> loaders;
  for (int i = 0; i < 12; ++i) {
    auto out = std::make_shared<Outcome>();
    auto loader = std::make_shared<URLLoader>();
    loader->addEventListener("complete", [out](const EventPtr&) { ++out->completes; });
    loader->addEventListener(IOErrorEvent::IO_ERROR, [out](const EventPtr& e) {
      out->errors.push_back(std::dynamic_pointer_cast<IOErrorEvent>(e)->text);
    });
    loader->load(std::make_shared<URLRequest>(server->url("/update/manifest.json")));
    outs.push_back(out);
    loaders.push_back(loader);
  }
  ASSERT_TRUE(Loop::main().runUntil(
      [&] { return std::all_of(outs.begin(), outs.end(), [](auto& o) { return o->done(); }); }, 30000));
  for (auto& o : outs) EXPECT_EQ(o->completes, 1);
  // The server logged all twelve requests, but from no more distinct client ports than
  // HttpClient::MAX_TRANSFERS.
  auto ports = server->connections();
  std::set<int> distinct(ports.begin(), ports.end());
  EXPECT_EQ(ports.size(), 12u);
  EXPECT_LE(distinct.size(), static_cast<std::size_t>(HttpClient::MAX_TRANSFERS));
}
