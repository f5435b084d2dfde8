// URL loads against the local HTTPS update server.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "UpdateServerProcess.h"
#include "native/Loop.h"
#include "openfl/events/ErrorEvent.h"
#include "openfl/events/Event.h"
#include "openfl/events/ProgressEvent.h"
#include "openfl/net/URLLoader.h"
#include "openfl/net/URLRequest.h"
#include "openfl/utils/ByteArray.h"

using kit::native::Loop;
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

struct Outcome {
  std::vector<std::pair<double, double>> progress;  // (loaded, total)
  int completes = 0;
  std::vector<std::string> errors;
  bool done() const { return completes + errors.size() > 0; }
};

// Runs one load to its end and records what it sent.
Outcome fetch(const std::string& url, const std::string& format = URLLoaderDataFormat::TEXT,
              std::shared_ptr<URLLoader>* keep = nullptr) {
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
  EXPECT_TRUE(Loop::main().runUntil([&] { return out->done(); }, 30000)) << url;
  Loop::main().runPending();
  return *out;
}

std::string pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7919) >> 3);
  return s;
}

class URLLoaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    writeFile(dir / "www/update/manifest.json", "{\"clientVersion\":\"1.0.0\"}");
    writeFile(dir / "www/big.bin", pattern(3 * 1024 * 1024 + 17));
    server = std::make_unique<UpdateServerProcess>(dir / "www", dir.path().string());
  }
  TempDir dir;
  std::unique_ptr<UpdateServerProcess> server;
};

}  // namespace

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
  EXPECT_EQ(binary->bytesLoaded, binary->bytesTotal);
}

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

TEST_F(URLLoaderTest, NoContentLengthGivesTotalZero) {
  server->setFaults(R"({"/big.bin": {"no_length": true}})");
  std::shared_ptr<URLLoader> keep;
  auto o = fetch(server->url("/big.bin"), URLLoaderDataFormat::BINARY, &keep);
  ASSERT_EQ(o.completes, 1);
  for (auto [loaded, total] : o.progress) EXPECT_EQ(total, 0.0);
  EXPECT_EQ(o.progress.back().first, 3.0 * 1024 * 1024 + 17);
  EXPECT_EQ(keep->data.as<openfl::utils::ByteArray>()->getLength(), 3u * 1024 * 1024 + 17);
}

TEST_F(URLLoaderTest, FailuresEndInIOError) {
  // A port that nobody listens on: bound, never listened to.
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  std::string refused = "https://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/x";
  // The same server in the clear: refused before any byte goes out.
  std::string plain = "http" + server->url("/update/manifest.json").substr(5);

  server->setFaults(R"({"/gone": {"status": 404}, "/broken": {"status": 500},
      "/to-file": {"redirect": "file:///etc/passwd"}, "/cut": {"abort_after": 1000},
      "/to-http": {"redirect": ")" + plain + R"("}})");
  writeFile(dir / "www/cut", pattern(100000));
  std::filesystem::create_directories(dir / "untrusted");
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

TEST_F(URLLoaderTest, RedirectsAreFollowed) {
  server->setFaults("{\"/old\": {\"redirect\": \"" + server->url("/update/manifest.json") + "\"}}");
  std::shared_ptr<URLLoader> keep;
  auto o = fetch(server->url("/old"), URLLoaderDataFormat::TEXT, &keep);
  EXPECT_EQ(o.completes, 1);
  EXPECT_EQ(keep->data.asString(), "{\"clientVersion\":\"1.0.0\"}");
}

TEST_F(URLLoaderTest, SequentialRequestsShareOneConnection) {
  fetch(server->url("/update/manifest.json"));
  fetch(server->url("/big.bin"), URLLoaderDataFormat::BINARY);
  fetch(server->url("/update/manifest.json"));
  auto ports = server->connections();
  ASSERT_EQ(ports.size(), 3u);
  EXPECT_EQ(ports[0], ports[1]);
  EXPECT_EQ(ports[1], ports[2]);
}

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
  Loop::main().runUntil([] { return false; }, 300);
  EXPECT_EQ(out->progress.size(), seen);
  EXPECT_EQ(out->completes, 0);
}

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
